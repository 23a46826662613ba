// The empty program that each subsystem library is linked into whole, with
// the libraries below it, so that a call to a higher subsystem fails to link.
int main() { return 0; }
