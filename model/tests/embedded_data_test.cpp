/*
 * Checks that both embedded texts, catalog and manifest, are non-empty.
 */
#include "model/data/embedded.hpp"

#include <gtest/gtest.h>

TEST(EmbeddedData, TextsAreThere) {
  EXPECT_FALSE(me::data::catalog_text().empty());
  EXPECT_FALSE(me::data::manifest_text().empty());
}
