// The browser tests work with the same scratch directories, database files and recorded
// screens as the database tests. Each test binary builds only its own folder, so those
// helpers are compiled into this one here as well.
#include "database/session_fixture.cpp"
#include "database/test_files.cpp"
