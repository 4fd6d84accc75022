// The whole-run node fixture of the toss tests, compiled into this test program as well.
#include "toss/toss_node.cpp"
