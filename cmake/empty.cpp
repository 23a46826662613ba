// Keeps the subsystem library valid while some of its folders are still empty.
