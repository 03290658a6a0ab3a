#pragma once
// A component that writes every lifecycle call it receives into a shared log, so tests can
// compare whole call orders.

#include "engine/scene/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace sm::test {

struct CallLog {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Recorder : public Component {
public:
    static constexpr const char* kTypeName = "Recorder";
    static inline CallLog* log = nullptr;
    /// Label of the next recorder made (so that its creation call is already labelled).
    static inline std::string nextLabel = "?";

    std::string _label = nextLabel;
    Ref<GameObject> _target;
    Ref<Recorder> _peer;
    std::vector<Ref<GameObject>> _list;
    int _count = 0;
    /// Runs inside OnUpdate, between its "update" and "update-end" lines.
    std::function<void(Recorder&)> onUpdate;

    static void Describe(Fields<Recorder>& f) {
        f.Field("_label", &Recorder::_label);
        f.Field("_target", &Recorder::_target);
        f.Field("_peer", &Recorder::_peer);
        f.Field("_list", &Recorder::_list);
        f.Field("_count", &Recorder::_count);
        f.Method("Ping", &Recorder::Ping);
        f.Method("Add", &Recorder::Add);
    }

    void Ping() { Write("ping"); }
    void Add(int n) {
        _count += n;
        Write("add" + std::to_string(n));
    }

    void OnCreate() override { Write("create"); }
    void OnEnable() override { Write("enable"); }
    void OnStart() override { Write("start"); }
    void OnUpdate() override {
        Write("update");
        if (onUpdate) {
            onUpdate(*this);
            Write("update-end");
        }
    }
    void OnFixedUpdate() override { Write("fixed"); }
    void OnLateUpdate() override { Write("late"); }
    void OnDisable() override { Write("disable"); }
    void OnDestroy() override { Write("destroy"); }

    void Write(const std::string& what) {
        if (log)
            log->Add(_label + ":" + what);
    }
};

/// An engine with a fresh empty scene running, and the log wired up.
struct SceneFixture {
    CallLog log;
    Engine engine;
    Scene* scene = nullptr;

    SceneFixture() {
        Recorder::log = &log;
        engine.SetScene(engine.NewScene("Test"));
        scene = engine.CurrentScene();
    }
    ~SceneFixture() {
        engine.SetScene(nullptr);
        Recorder::log = nullptr;
    }
    Recorder& Add(GameObject& o, const std::string& label) {
        Recorder::nextLabel = label;
        return *o.AddComponent<Recorder>();
    }
    /// Frames of exactly one fixed step each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(engine.GetTime().FixedStep());
    }
};

} // namespace sm::test
