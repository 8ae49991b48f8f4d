// ConnectionPointsTest: being written.
