// DispatchTest: being written.
