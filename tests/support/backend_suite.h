// Test support: the name of a test suite in a database test, prefixed with the database the
// executable was built for (VARO_TEST_SUITE_PREFIX, Sqlite or Postgres; varo_add_database_tests
// defines it), so that the same sources give SqliteEditForm.* and PostgresEditForm.* and a filter
// picks one database.
#pragma once

#define VARO_SUITE_CAT2(a, b) a##b
#define VARO_SUITE_CAT(a, b) VARO_SUITE_CAT2(a, b)
#define VARO_BACKEND_SUITE(name) VARO_SUITE_CAT(VARO_TEST_SUITE_PREFIX, name)
