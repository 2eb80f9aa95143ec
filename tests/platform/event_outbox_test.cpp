/*
 * Checks that events written to a file survive refusals and restarts and reach a collector once
 * and in order. The outbox appends each event as a JSON line, posts the lines and keeps the
 * position of what was delivered in a cursor file beside it. The fixture runs an engine with the
 * web request component, and TickUntil advances outbox and engine together while a loopback server
 * answers on its own thread.
 */
#include "platform/event_outbox.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/web/web_request_component.h"
#include "game/game.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

using namespace std::chrono_literals;

// A loopback collector of posted batches that refuses the first `failures` posts.
class Collector {
 public:
  // The handler runs on the server's threads, so the counter, the batches and the content type are
  // used under the mutex.
  explicit Collector(int failures) : failures_(failures) {
    server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      if (failures_ > 0) {
        --failures_;
        res.status = 503;
        return;
      }
      batches_.push_back(req.body);
      contentType_ = req.get_header_value("Content-Type");
    });
    // The port is bound before the thread starts, so Url() is right as soon as the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Collector() {
    // Stopping comes first, since the thread stays in its listen call until then and the join
    // would not return.
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
  std::vector<std::string> Batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  std::string ContentType() {
    std::lock_guard lock(mutex_);
    return contentType_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  int failures_;
  std::vector<std::string> batches_;
  std::string contentType_;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EventOutboxTest : public ::testing::Test {
 protected:
  EventOutboxTest() {
    // The registry outlasts a single test, so it is reset both before the components are added and
    // after the test.
    Game::ResetRegistry();
    auto& go = engine_.GetScene().CreateGameObject("Framework");
    go.AddComponent<ruvo::framework::MainThreadQueueComponent>();
    go.AddComponent<ruvo::framework::EventComponent>();
    go.AddComponent<ruvo::framework::WebRequestComponent>();
    go.AddComponent<Game>();
    engine_.Step(1.0f / 60.0f);
  }
  ~EventOutboxTest() override { Game::ResetRegistry(); }

  // Ticks `outbox` a frame at a time until `done` or ten seconds of wall time passed.
  template <class Done>
  bool TickUntil(EventOutbox& outbox, Done done, float seconds = 1.0f / 60.0f) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // `seconds` is the time told to the outbox only; the engine keeps its 1/60 s. With 10.0f
      // three rounds pass a 30 s retry wait without waiting for it.
      outbox.Tick(seconds);
      engine_.Step(1.0f / 60.0f);
      // Gives the server thread real time to answer, as simulated time alone does not move the
      // network.
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  ruvo::testing::TempFolder folder_{"outbox"};
  ruvo::framework::LogCapture log_;
  ruvo::engine::Engine engine_;
};

TEST_F(EventOutboxTest, WithoutAnEndpointEventsStayInTheFileAsJsonLines) {
  // The folder "sub" does not exist yet, so the outbox has to create it.
  EventOutbox outbox(folder_ / "sub" / "analytics.jsonl", "");
  outbox.Append({{"event", "aClick"}});
  // A lone 0xFF is not valid UTF-8. The event must still be stored, with the byte replaced by
  // U+FFFD, which is EF BF BD in the file.
  outbox.Append({{"event", "bad \xFF text"}});
  for (int i = 0; i < 10; ++i) outbox.Tick(60.0f);
  const std::string text = ReadAll(outbox.Path());
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> events;
  while (std::getline(lines, line)) events.push_back(nlohmann::json::parse(line).at("event"));
  EXPECT_EQ(events, (std::vector<std::string>{"aClick", "bad \xEF\xBF\xBD text"}));
  // Ten minutes of ticks have delivered nothing, so the whole file is still pending.
  EXPECT_EQ(outbox.PendingBytes(), text.size());
}

TEST_F(EventOutboxTest, KeepsEventsWhileTheServerRefusesAndDeliversThemOnceInOrder) {
  Collector collector(2);
  EventOutbox outbox(folder_ / "analytics.jsonl", collector.Url());
  outbox.Append({{"n", 1}});
  outbox.Append({{"n", 2}});
  // The first post fails; the next waits for the retry time.
  ASSERT_TRUE(
      TickUntil(outbox, [&] { return log_.Count(ruvo::framework::LogLevel::Warning) == 1; }));
  // The warning must not reveal the address of the endpoint.
  EXPECT_FALSE(log_.Contains(collector.Url()));
  // Added between two attempts, this event must join the same batch behind the first two.
  outbox.Append({{"n", 3}});
  for (int i = 0; i < 20; ++i) outbox.Tick(1.0f);  // still inside the 30 s
  EXPECT_FALSE(outbox.Posting());
  EXPECT_GT(outbox.PendingBytes(), 0u);
  // Retries every 30 s until the server takes them; then the outbox is empty.
  ASSERT_TRUE(TickUntil(
      outbox, [&] { return outbox.PendingBytes() == 0 && !outbox.Posting(); }, 10.0f));
  const auto batches = collector.Batches();
  // The two refused posts were not stored, so one batch with all three events proves that none was
  // lost or sent twice.
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
  EXPECT_EQ(collector.ContentType(), "application/x-ndjson");
  EXPECT_EQ(ReadAll(outbox.Path()), "");
}

TEST_F(EventOutboxTest, ARestartPostsOnlyWhatWasNotDeliveredAndDropsAHalfWrittenLine) {
  Collector collector(0);
  const auto path = folder_ / "attribution.jsonl";
  {
    EventOutbox outbox(path, collector.Url());
    outbox.Append({{"n", 1}});
    ASSERT_TRUE(TickUntil(outbox, [&] { return collector.Batches().size() == 1; }));
    // The collector has the batch before the outbox has seen the answer. Without this second wait
    // the block could end before the delivery was noted, and the restart might post event 1 again.
    ASSERT_TRUE(TickUntil(outbox, [&] { return !outbox.Posting(); }));
    outbox.Append({{"n", 2}});  // the process "dies" before this one is posted...
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "{\"n\":";  // ...in the middle of writing another
  }
  EventOutbox restarted(path, collector.Url());
  restarted.Append({{"n", 3}});
  ASSERT_TRUE(TickUntil(restarted, [&] { return collector.Batches().size() == 2; }));
  // Event 1 was delivered, and the unfinished line is gone instead of running into event 3.
  EXPECT_EQ(collector.Batches()[1], "{\"n\":2}\n{\"n\":3}\n");
  EXPECT_TRUE(log_.Contains(ruvo::framework::LogLevel::Warning, "unfinished event line"));
}

TEST_F(EventOutboxTest, ACursorThatDoesNotNameALineStartStartsOverAndAGoodOneIsKept) {
  const auto path = folder_ / "analytics.jsonl";
  auto cursor = path;
  // Appends to the file name, giving "analytics.jsonl.cursor" in the same folder.
  cursor += ".cursor";
  // Two lines of 8 bytes; an unfinished third one longer than a read block.
  const std::string lines = "{\"n\":1}\n{\"n\":2}\n";
  // Lines start at 0 and 8, and 16 is the end of the last whole line. So 8 leaves one line pending
  // and 16 none, while 5000 (inside the unfinished part), 3 (inside a line), text and a negative
  // number all start over with 16 bytes.
  const struct {
    const char* cursor;
    std::uintmax_t pending;
  } cases[] = {{"8", 8}, {"16", 0}, {"5000", 16}, {"3", 16}, {"junk", 16}, {"-8", 16}};
  for (const auto& c : cases) {
    // Written anew for each case, because opening the outbox cuts the file back to its 16 bytes of
    // whole lines.
    ASSERT_TRUE(ruvo::testing::WriteTextFile(path, lines + std::string(9000, 'x')));
    ASSERT_TRUE(ruvo::testing::WriteTextFile(cursor, c.cursor));
    EventOutbox outbox(path, "");
    EXPECT_EQ(outbox.PendingBytes(), c.pending) << c.cursor;
    EXPECT_EQ(std::filesystem::file_size(path), 16u) << c.cursor;
  }
}

}  // namespace
}  // namespace Ruvo
