#pragma once

class Database;

// Brings the database to the newest schema. Each step runs once, in order; add new steps at the
// end of the list in schema.cpp, never edit one that has shipped.
void migrateSchema(Database &db);
