// Filled in by the weapons work.
