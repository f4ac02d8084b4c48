// Later launches' argument lists on their way to the page: held in order
// until the page listens, answered only once a listener took them, sent
// again when a reloading page lost them, refused with a sentence when the
// page never took them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/hand_over_queue.hpp"

using tv::HandOverQueue;
using tv::Json;
using namespace std::chrono_literals;

namespace {

// Stands in for the page: keeps what was sent with its confirmation, so a
// test decides whether a listener got it.
struct FakePage {
  struct Sent {
    Json list;
    std::function<void(bool)> delivered;
  };
  std::vector<Sent> sent;
  bool answer_at_once_undelivered = false;

  HandOverQueue::Send sender() {
    return [this](const Json& list, std::function<void(bool)> delivered) {
      if (answer_at_once_undelivered) {
        delivered(false);
        return;
      }
      sent.push_back({list, std::move(delivered)});
    };
  }
  std::vector<Json> lists() const {
    std::vector<Json> out;
    for (const auto& s : sent) out.push_back(s.list);
    return out;
  }
};

// What each launch was told: "ok" or its sentence, in the order of the answers.
struct Launches {
  std::vector<std::pair<std::string, std::string>> answers;
  HandOverQueue::Answer of(const std::string& who) {
    return [this, who](tv::Status s) { answers.emplace_back(who, s ? "ok" : s.message()); };
  }
};

const auto t0 = HandOverQueue::Clock::time_point{} + 1000s;

TEST(HandOverQueue, ListsWaitForTheListenerAndGoOldestFirst) {
  FakePage page;
  Launches launches;
  auto q = HandOverQueue::create(page.sender());
  q->add(Json::array({"/a"}), launches.of("a"), t0, 60s);
  q->add(Json::array({"/b", "-n3"}), launches.of("b"), t0, 60s);
  EXPECT_TRUE(page.sent.empty()) << "sent before the page listens";
  EXPECT_TRUE(launches.answers.empty()) << "a launch answered before its list was taken";

  q->set_listening(true);
  q->add(Json::array({"/c"}), launches.of("c"), t0, 60s);  // the page listens now: straight on
  EXPECT_EQ(page.lists(), (std::vector<Json>{Json::array({"/a"}), Json::array({"/b", "-n3"}), Json::array({"/c"})}));
  EXPECT_TRUE(launches.answers.empty()) << "answered before the page confirmed";

  for (auto& s : page.sent) s.delivered(true);
  EXPECT_EQ(launches.answers, (decltype(launches.answers){{"a", "ok"}, {"b", "ok"}, {"c", "ok"}}));
  EXPECT_EQ(q->held(), 0u);
}

TEST(HandOverQueue, AListThePageLostIsSentAgainAheadOfLaterOnes) {
  FakePage page;
  Launches launches;
  auto q = HandOverQueue::create(page.sender());
  q->set_listening(true);
  q->add(Json::array({"/a"}), launches.of("a"), t0, 60s);
  // The page reloads: its listener is gone before the list reached it.
  q->set_listening(false);
  page.sent[0].delivered(false);
  q->add(Json::array({"/b"}), launches.of("b"), t0, 60s);
  EXPECT_EQ(page.sent.size(), 1u) << "sent while nobody listens";
  EXPECT_TRUE(launches.answers.empty());

  q->set_listening(true);  // the new page subscribes
  ASSERT_EQ(page.lists(), (std::vector<Json>{Json::array({"/a"}), Json::array({"/a"}), Json::array({"/b"})}));
  page.sent[1].delivered(true);
  page.sent[2].delivered(true);
  EXPECT_EQ(launches.answers, (decltype(launches.answers){{"a", "ok"}, {"b", "ok"}}));
}

TEST(HandOverQueue, APageThatIsNotThereStopsTheRoundWithoutLosingAList) {
  FakePage page;
  page.answer_at_once_undelivered = true;
  Launches launches;
  auto q = HandOverQueue::create(page.sender());
  q->add(Json::array({"/a"}), launches.of("a"), t0, 60s);
  q->add(Json::array({"/b"}), launches.of("b"), t0, 60s);
  q->set_listening(true);
  EXPECT_EQ(q->held(), 2u);
  EXPECT_TRUE(launches.answers.empty());

  page.answer_at_once_undelivered = false;
  q->set_listening(true);
  EXPECT_EQ(page.lists(), (std::vector<Json>{Json::array({"/a"}), Json::array({"/b"})}));
}

TEST(HandOverQueue, ListsNotTakenInTimeAreRefusedOnceWithASentence) {
  FakePage page;
  Launches launches;
  auto q = HandOverQueue::create(page.sender());
  q->add(Json::array({"/early"}), launches.of("early"), t0, 60s);
  q->add(Json::array({"/late"}), launches.of("late"), t0 + 30s, 60s);
  q->expire(t0 + 59s);
  EXPECT_TRUE(launches.answers.empty()) << "refused before its time";

  q->expire(t0 + 60s);
  EXPECT_EQ(launches.answers,
            (decltype(launches.answers){{"early",
                                         "The running Torvane did not open the files: its window was not ready "
                                         "within 60 seconds."}}));

  // On its way when its time runs out: the page's confirmation decides.
  q->set_listening(true);
  ASSERT_EQ(page.lists(), (std::vector<Json>{Json::array({"/late"})}));
  q->expire(t0 + 90s);
  EXPECT_EQ(launches.answers.size(), 1u) << "refused while the page may be taking it";
  page.sent[0].delivered(true);
  ASSERT_EQ(launches.answers.size(), 2u);
  EXPECT_EQ(launches.answers[1], (std::pair<std::string, std::string>{"late", "ok"}));
  EXPECT_EQ(q->held(), 0u);

  // Lost on its way after its time ran out: refused then, not held for ever.
  q->add(Json::array({"/lost"}), launches.of("lost"), t0 + 100s, 60s);
  q->expire(t0 + 170s);
  EXPECT_EQ(launches.answers.size(), 2u);
  page.sent[1].delivered(false);
  ASSERT_EQ(launches.answers.size(), 3u);
  EXPECT_EQ(launches.answers[2].first, "lost");
  EXPECT_NE(launches.answers[2].second, "ok");
  EXPECT_EQ(q->held(), 0u);
}

TEST(HandOverQueue, ClosingRefusesWhatIsStillHeld) {
  FakePage page;
  Launches launches;
  auto q = HandOverQueue::create(page.sender());
  q->set_listening(true);
  q->add(Json::array({"/sent"}), launches.of("sent"), t0, 60s);
  q->set_listening(false);
  q->add(Json::array({"/held"}), launches.of("held"), t0, 60s);
  q->refuse_all(HandOverQueue::closing_sentence());
  EXPECT_EQ(launches.answers,
            (decltype(launches.answers){{"sent", "The running Torvane closed before it opened the files."},
                                        {"held", "The running Torvane closed before it opened the files."}}));
}

TEST(HandOverQueue, TheWaitIsSaidInWholeSeconds) {
  EXPECT_EQ(HandOverQueue::too_late_sentence(1500ms),
            "The running Torvane did not open the files: its window was not ready within 2 seconds.");
  EXPECT_EQ(HandOverQueue::too_late_sentence(200ms),
            "The running Torvane did not open the files: its window was not ready within 1 second.");
}

}  // namespace
