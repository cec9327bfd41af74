#pragma once

// The fixture most end-to-end tests start from: the world (the test is skipped, with the reason,
// when it cannot be made), the server's routes and records cleared, and a fresh user. A fixture
// that needs more calls WorldTest::SetUp() first and returns when IsSkipped().

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/world.hpp"

namespace qel::e2e {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        world_ = World::get(why_not);
        if (world_ == nullptr) GTEST_SKIP() << why_not;
        world_->server().reset();
        user_ = TestUser::make(*world_);
    }

    World* world_ = nullptr;
    TestUser user_;
};

}  // namespace qel::e2e
