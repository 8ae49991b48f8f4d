// ClassRegistryTest: being written.
