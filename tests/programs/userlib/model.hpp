#pragma once

namespace tnet::mdb {
class Model;
}

namespace tnet::test {

// Describes USERLIB into m.
void describe_userlib(mdb::Model& m);

// Writes USERLIB.MDB.
void write_userlib();

}  // namespace tnet::test
