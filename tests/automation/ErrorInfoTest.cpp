// ErrorInfoTest: being written.
