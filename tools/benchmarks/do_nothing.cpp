// A C++ program that does nothing: what starting a process with the C++
// runtime (its libraries and its standard streams) costs.
#include <iostream>

int main() { return 0; }
