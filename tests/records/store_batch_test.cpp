// The rows a store batch keeps for the reads of relationship paths: kept for entities nobody
// writes; gone when the engine writes their entity, when something outside the engine may write
// (a QUERY statement, an external command), and at the end of the transaction.
#include <gtest/gtest.h>

#include "model/model.h"
#include "records/store_batch.h"

namespace varo {
namespace {

TEST(StoreBatchRows, KeptUntilTheirEntityOrAnyTableMayBeWritten) {
  Entity product, order;
  StoreBatch batch;
  const StoreBatch::Row bolt = std::vector<std::string>{"Bolt"};
  batch.KeepRow(product, "read 7", bolt);
  batch.KeepRow(product, "read 99", std::nullopt);  // a key that found no row is kept as missing
  ASSERT_NE(batch.KeptRow(product, "read 7"), nullptr);
  EXPECT_EQ(**batch.KeptRow(product, "read 7"), (std::vector<std::string>{"Bolt"}));
  ASSERT_NE(batch.KeptRow(product, "read 99"), nullptr);
  EXPECT_FALSE(batch.KeptRow(product, "read 99")->has_value());

  batch.Writes(order);  // another entity written: the product's rows stay
  EXPECT_NE(batch.KeptRow(product, "read 7"), nullptr);

  batch.WritesUnknown();  // a statement of QUERY may have changed any table
  EXPECT_EQ(batch.KeptRow(product, "read 7"), nullptr);
  batch.KeepRow(product, "read 7", bolt);
  EXPECT_EQ(batch.KeptRow(product, "read 7"), nullptr) << "kept again in the same transaction";

  batch.Forget();  // the transaction ended: the next one keeps rows again
  batch.KeepRow(product, "read 7", bolt);
  EXPECT_NE(batch.KeptRow(product, "read 7"), nullptr);
  batch.Writes(product);
  EXPECT_EQ(batch.KeptRow(product, "read 7"), nullptr);
  batch.KeepRow(product, "read 7", bolt);
  EXPECT_EQ(batch.KeptRow(product, "read 7"), nullptr) << "a written entity's rows are read fresh";
}

}  // namespace
}  // namespace varo
