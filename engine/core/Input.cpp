// Input: keys, pointer and touches with a scripted source for tests (being written).
