#pragma once

namespace tnet::mdb {
class Model;
}

namespace tnet::test {

// Describes TABLES into m.
void describe_tables(mdb::Model& m);

// Writes TABLES.MDB.
void write_tables();

}  // namespace tnet::test
