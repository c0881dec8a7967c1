#include "recording/frame_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zm {
namespace {

TEST(FrameQueue, ClosesOnlyWhenEverySenderIsGoneAndDrained) {
  auto [first, receiver] = make_channel<int>();
  std::optional<Sender<int>> second(first);
  EXPECT_TRUE(first.send(1));
  EXPECT_TRUE(second->send(2));
  { Sender<int> dropped = std::move(first); }  // one copy gone, the other still counts
  EXPECT_TRUE(second->send(3));
  EXPECT_FALSE(receiver.closed());
  EXPECT_EQ(receiver.recv(), 1);
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_EQ(receiver.recv(), 3);
  EXPECT_EQ(receiver.try_recv(), std::nullopt);
  EXPECT_EQ(receiver.recv_for(std::chrono::milliseconds(1)), std::nullopt);
  EXPECT_FALSE(receiver.closed()) << "an idle sender keeps the queue open";

  EXPECT_TRUE(second->send(4));
  second.reset();
  EXPECT_FALSE(receiver.closed()) << "closed only after what was sent is taken";
  EXPECT_EQ(receiver.recv(), 4);
  EXPECT_TRUE(receiver.closed());
  EXPECT_EQ(receiver.recv(), std::nullopt);
  EXPECT_EQ(receiver.recv_for(std::chrono::hours(1)), std::nullopt) << "no wait once closed";
}

TEST(FrameQueue, MovedFromAndDefaultSendersAreNotSenders) {
  auto [sender, receiver] = make_channel<int>();
  Sender<int> moved(std::move(sender));
  EXPECT_FALSE(sender.send(1));
  Sender<int> assigned;
  EXPECT_FALSE(assigned.send(1));
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.send(2));
  Sender<int> copy_assigned;
  copy_assigned = assigned;
  assigned = Sender<int>();  // releases its count
  EXPECT_FALSE(receiver.closed());
  copy_assigned = Sender<int>();
  EXPECT_EQ(receiver.recv(), 2);
  EXPECT_TRUE(receiver.closed());
}

TEST(FrameQueue, SendFailsOnceTheReceiverIsGoneAndQueuedMessagesAreFreed) {
  auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
  Sender<std::shared_ptr<int>> copy(sender);
  auto payload = std::make_shared<int>(7);
  std::weak_ptr<int> watch = payload;
  EXPECT_TRUE(sender.send(std::move(payload)));
  EXPECT_TRUE(sender.connected());
  { auto gone = std::move(receiver); }
  EXPECT_TRUE(watch.expired()) << "a queued frame must not outlive the encoder";
  EXPECT_FALSE(sender.connected());
  EXPECT_FALSE(sender.send(std::make_shared<int>(8)));
  EXPECT_FALSE(copy.send(std::make_shared<int>(9)));
}

TEST(FrameQueue, FramePixelsAreMovedNotCopied) {
  auto [sender, receiver] = make_channel<FrameMessage>();
  std::vector<std::uint8_t> pixels(1920 * 1080 * 4, 1);
  const std::uint8_t* data = pixels.data();
  ASSERT_TRUE(sender.send(frame_message::Frame{5, std::move(pixels)}));
  ASSERT_TRUE(sender.send(frame_message::End{6}));
  auto first = receiver.recv();
  ASSERT_TRUE(first.has_value());
  const auto& frame = std::get<frame_message::Frame>(*first);
  EXPECT_EQ(frame.index, 5u);
  EXPECT_EQ(frame.pixels.data(), data);
  auto second = receiver.recv();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(std::get<frame_message::End>(*second).frame_count, 6u);
}

TEST(FrameQueue, BlockedReceiverWakesWhenTheLastSenderLeaves) {
  auto [sender, receiver] = make_channel<int>();
  std::optional<std::optional<int>> got;
  std::thread consumer([&, r = std::move(receiver)]() mutable { got = r.recv(); });
  { auto gone = std::move(sender); }
  consumer.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::nullopt);
}

// Several producers on their own threads, one consumer: nothing lost,
// nothing duplicated, each producer's messages in the order it sent them.
TEST(FrameQueue, ThreadedProducersKeepTheirOwnOrder) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 20'000;
  auto [sender, receiver] = make_channel<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, s = sender]() mutable {
      for (int k = 0; k < kPerProducer; ++k) ASSERT_TRUE(s.send({p, k}));
    });
  }
  { auto gone = std::move(sender); }

  std::vector<int> next(kProducers, 0);
  int total = 0;
  while (auto m = receiver.recv()) {
    ASSERT_EQ(m->second, next[m->first]) << "producer " << m->first;
    ++next[m->first];
    ++total;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(total, kProducers * kPerProducer);
  EXPECT_TRUE(receiver.closed());
}

}  // namespace
}  // namespace zm
