// The source of the precompiled headers every test executable shares (see CMakeLists.txt): it compiles
// them and nothing else.
