// The four deliverables' model data files load through the runtime's loader,
// with the FLAGS, SPRSIZ and SPRNOD their main programs give.
#include <gtest/gtest.h>

#include "deliverable_support.hpp"
#include "diagnostics/messages.hpp"
#include "modelgen/layout.hpp"
#include "modelgen/model_file.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/program_flags.hpp"
#include "support/stub_model.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

// Each instance gets one deliverable's name as its parameter and runs that deliverable's main
// program on the runtime the fixture provides.
class DeliverablesLoad : public test::RuntimeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DeliverablesLoad, ModelDataFileLoads) {
  {
    const std::string name = GetParam();
    const modelgen::Deliverable& m = test::generated(name);
    // The data file is written as the name plus .MDB before the main program runs, so the loader
    // finds it under the deliverable's own name.
    modelgen::model_file(m)->write(name + ".MDB");
    ModelStore& s = store();
    test::set_flags(m.d->flags);
    test::UserEntities entities;
    // DULMAR's main program runs with no user real entities; every other deliverable gets these
    // four.
    if (name != "DULMAR") entities.real = {"T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"};
    test::set_user_entities(entities);
    EXPECT_EQ(test::run_main(name), 0);
    const std::string listing = listing_.text();
    // On failure the first 2000 characters of the listing are shown with the message.
    EXPECT_EQ(listing.find("PROGRAM FAILS"), std::string::npos) << listing.substr(0, 2000);
    EXPECT_EQ(listing.find("FATAL"), std::string::npos) << listing.substr(0, 2000);

    const modelgen::Layout L(*m.d);
    EXPECT_EQ(s.NUMBR(L.cold), 1240);
    EXPECT_EQ(s.NUMBR(m.n()), 9999);
    EXPECT_EQ(s.STATUS(m.n()), 'B');
    EXPECT_EQ(s.TEMP(1), 20.0);
    EXPECT_EQ(s.CAP(1), m.node(1).C);
    EXPECT_EQ(s.QSOL(1), static_cast<double>(m.load_table[0][0]));
    EXPECT_EQ(s.GLIN(1), m.gl[0].value);
    EXPECT_EQ(s.GRAD(m.d->gr_count()), m.gr.back().value);
    EXPECT_EQ(s.UCNR(1), 5402.084449);
    EXPECT_EQ(s.NAMU(1).view(), "ORBIT_PERIOD      ");
    EXPECT_EQ(s.UCPT(3), 39);
    // The last array's pointer is 11 * (arrays - 1) + 1, so pointers sit 11 words apart: with 3
    // arrays it is 23.
    EXPECT_EQ(s.ARPT(m.d->arrays()), 11 * (m.d->arrays() - 1) + 1);
    const int n = static_cast<int>(m.loaded.size());
    // The orbit time array is read at 29n + 1 through 29n + 29, n being the count of loaded
    // entries; with n = 4 that is slots 117 to 145.
    EXPECT_EQ(s.ARRR(29 * n + 1), 0.0);  // the orbit time array starts at 0
    EXPECT_EQ(s.ARRR(29 * n + 29), 5402.084449);
  }
}

// Test names are the deliverable names themselves, so each must be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(Deliverables, DeliverablesLoad, ::testing::ValuesIn(test::deliverable_names()),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace tnet
