#pragma once
// The menu's panels and windows: the panels are the canvas's direct children, shown and
// hidden; the windows are slid in and out by the animation controller on the canvas, whose
// integer "WindowShow" names the open one (0: none).

namespace sm {

class GameObject;
class Menu;

class MenuWindows {
public:
    explicit MenuWindows(Menu& menu) : menu_(menu) {}

    /// Takes the canvas's animation controller and its children, in order, as the panels.
    void TakePanels();
    /// Shows `panel` with the scroll view in it (if any) at its top.
    static void Activate(GameObject* panel);
    void HideAll();
    /// Stops the scroll view in `panel` where it is and ends its drag.
    static void StopScrolling(GameObject* panel);
    /// Opens window `index`, or closes it when it is the open one.
    void Switch(int index);

private:
    Menu& menu_;
};

} // namespace sm
