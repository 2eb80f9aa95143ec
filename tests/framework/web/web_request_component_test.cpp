/*
 * Sends web requests from the engine's service to a small HTTP server on the loopback address and
 * checks the answers that come back as events. The server runs on its own thread, while the event
 * handlers turn each success or failure into a plain record during engine frames. Tests therefore
 * add requests, run frames until the expected number of records has arrived, and then compare
 * them. One route holds its request open, which gives the timeout and cancellation tests a
 * transfer that is reliably unfinished.
 */
#include "framework/web/web_request_component.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <any>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "framework/event/event_component.h"
#include "framework/log/log.h"
#include "framework/thread/main_thread_queue_component.h"
#include "framework/web/web_form.h"
#include "framework/web/web_request_events.h"

namespace ruvo::framework {
namespace {

using namespace std::chrono_literals;

// A loopback server with a few routes; a held request waits until Release or teardown.
class TestServer {
 public:
  TestServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    // Returns the content type and the body joined by "|", so one string comparison covers both.
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(10000, 'x'), "text/plain");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // Counts the request as held, then waits up to 5 s. The wait gives up the mutex, so Held and
    // Release can be called meanwhile. served_ is set only once the wait is over.
    server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++held_;
      released_.wait_for(lock, 5s, [this] { return release_; });
      served_ = true;
      res.set_content("late", "text/plain");
    });
    // The system picks a free port, and it is known before the thread starts, so Url works as soon
    // as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // Held handlers are released first; otherwise ending the server could have to wait until their 5
  // s run out.
  ~TestServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  // The flag stays set, so a request to /hold that arrives later is answered without waiting.
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  // Read under the mutex because the handlers write these values on server threads.
  bool Served() {
    std::lock_guard lock(mutex_);
    return served_;
  }
  int Held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int held_ = 0;
  bool served_ = false;
};

// What one event carried, copied so that it can be checked after the event is over. The status
// stays 0 when no HTTP answer came, as with a closed port.
struct Answer {
  bool success = false;
  std::int32_t serial = 0;
  long status = 0;
  std::string body;
  std::string error;
  std::string userData;
};

class WebRequestComponentTest : public ::testing::Test {
 protected:
  WebRequestComponentTest() {
    auto& go = engine_.GetScene().CreateGameObject("Framework");
    go.AddComponent<MainThreadQueueComponent>();
    events_ = go.AddComponent<EventComponent>();
    web_ = go.AddComponent<WebRequestComponent>();
    // Both events end in Record, which reads their shared outcome part; only a failure has an
    // error text to add.
    events_->Subscribe(WebRequestSuccessEventArgs::EventId(),
                       EventHandler([this](const EventSender&, const GameEventArgs& e) {
                         Record(true, static_cast<const WebRequestSuccessEventArgs&>(e), "");
                       }));
    events_->Subscribe(WebRequestFailureEventArgs::EventId(),
                       EventHandler([this](const EventSender&, const GameEventArgs& e) {
                         const auto& f = static_cast<const WebRequestFailureEventArgs&>(e);
                         Record(false, f, f.ErrorMessage());
                       }));
  }

  void Record(bool success, const WebRequestOutcome& e, const std::string& error) {
    Answer a{success, e.SerialId(), e.Status(), e.GetWebResponseBytes(), error, ""};
    // The pointer form of any_cast gives null for anything but a string, so a request without user
    // data leaves the field empty instead of throwing.
    if (const auto* s = std::any_cast<std::string>(&e.UserData())) a.userData = *s;
    answers_.push_back(a);
  }

  // Runs frames until `count` answers arrived or ten seconds passed.
  void WaitFor(std::size_t count) {
    // Answers arrive only while frames run, so the loop steps the engine; the short sleep leaves
    // time for the network. The deadline turns a lost answer into a failed count rather than a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (answers_.size() < count && std::chrono::steady_clock::now() < deadline) {
      engine_.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(answers_.size(), count);
  }

  // Declared before the engine and so destroyed after it: the server is still there when the
  // service and its requests go away.
  TestServer server_;
  LogCapture log_;
  engine::Engine engine_;
  EventComponent* events_ = nullptr;
  WebRequestComponent* web_ = nullptr;
  std::vector<Answer> answers_;
};

TEST_F(WebRequestComponentTest, GetAndPostAnswerThroughTheEventPoolWithSerialAndUserData) {
  WebForm form;
  // These fields need escaping. The space becomes "+", "&" and "=" become %26 and %3D, "/" becomes
  // %2F, and the two UTF-8 bytes C3 A9 become %C3%A9, while "~" stays as it is.
  form.AddField("name", "a b&c=d");
  form.AddField("x/y", "\xC3\xA9~");
  const auto get = web_->AddWebRequest(server_.Url("/ok"), std::string("get"));
  const auto postForm = web_->AddWebRequest(server_.Url("/echo"), form, std::string("form"));
  const auto postRaw = web_->AddWebRequest(server_.Url("/echo"), std::string("{\"k\":1}"),
                                           "application/json", std::string("raw"));
  EXPECT_EQ(web_->PendingCount(), 3u);
  EXPECT_TRUE(answers_.empty());  // nothing is answered inside the call
  WaitFor(3);
  EXPECT_EQ(web_->PendingCount(), 0u);
  // The three requests may finish in any order, so each answer is matched by its serial id and not
  // by its position.
  for (const Answer& a : answers_) {
    EXPECT_TRUE(a.success) << a.userData << ": " << a.error;
    EXPECT_EQ(a.status, 200);
    if (a.serial == get) {
      EXPECT_EQ(a.userData, "get");
      EXPECT_EQ(a.body, "hello");
    } else if (a.serial == postForm) {
      EXPECT_EQ(a.userData, "form");
      EXPECT_EQ(a.body, "application/x-www-form-urlencoded|name=a+b%26c%3Dd&x%2Fy=%C3%A9~");
    } else {
      EXPECT_EQ(a.serial, postRaw);
      EXPECT_EQ(a.userData, "raw");
      EXPECT_EQ(a.body, "application/json|{\"k\":1}");
    }
  }
  EXPECT_NE(get, postForm);
  EXPECT_NE(postForm, postRaw);
}

TEST_F(WebRequestComponentTest, FailuresCarryStatusBodyAndReasonButNeverTheAddress) {
  // The limit lies far below the 10000 bytes that /big sends, but above the other bodies.
  web_->SetMaxResponseBytes(1000);
  // The query carries a marker text, so a search of the errors and the log shows whether any part
  // of the address leaked into them.
  web_->AddWebRequest(server_.Url("/missing?token=s3cr3t"), std::string("missing"));
  web_->AddWebRequest(server_.Url("/big"), std::string("big"));
  web_->AddWebRequest(server_.Url("/to-file"), std::string("redirect"));
  web_->AddWebRequest("http://127.0.0.1:1/refused?token=s3cr3t", std::string("closed port"));
  WaitFor(4);
  for (const Answer& a : answers_) {
    EXPECT_FALSE(a.success) << a.userData;
    EXPECT_FALSE(a.error.empty()) << a.userData;
    EXPECT_EQ(a.error.find("s3cr3t"), std::string::npos) << a.error;
    if (a.userData == "missing") {
      // A bad status counts as a failure, yet the status and the body the server sent are still
      // handed on.
      EXPECT_EQ(a.status, 404);
      EXPECT_EQ(a.body, "no such page");
      EXPECT_EQ(a.error, "HTTP status 404");
    } else if (a.userData == "big") {
      EXPECT_EQ(a.error, "the response is larger than 1000 bytes");
    } else if (a.userData == "closed port") {
      EXPECT_EQ(a.status, 0);
    }
  }
  EXPECT_FALSE(log_.Contains("s3cr3t"));
}

TEST_F(WebRequestComponentTest, SlowServerTimesOut) {
  // Far shorter than the 5 s /hold waits, so the timeout ends the request first.
  web_->SetTimeout(200ms);
  web_->AddWebRequest(server_.Url("/hold"), std::string("slow"));
  WaitFor(1);
  EXPECT_FALSE(answers_[0].success);
  EXPECT_EQ(answers_[0].error, "the request timed out after 200 ms");
}

TEST_F(WebRequestComponentTest, RefusesAddressesThatAreNotHttpOrHttps) {
  // Covers an empty address, other schemes, a missing host, a missing scheme and a space in the
  // host. Each is refused by an exception in the call, not by a failure event later.
  const char* bad[] = {"",           "ftp://127.0.0.1/x", "file:///etc/hostname", "http://",
                       "https:///x", "127.0.0.1/ok",      "javascript:alert(1)",  "http://a b/",
                       "gopher://x"};
  for (const char* uri : bad) {
    EXPECT_THROW(web_->AddWebRequest(uri), ArgumentError) << uri;
  }
  // A line break in the content type would begin a header line of its own, so the value is
  // refused.
  EXPECT_THROW(web_->AddWebRequest(server_.Url("/echo"), "x", "text/plain\r\nX-Evil: 1"),
               ArgumentError);
  EXPECT_THROW(web_->SetTimeout(0ms), ArgumentOutOfRangeError);
  EXPECT_THROW(web_->SetMaxResponseBytes(0), ArgumentOutOfRangeError);
  // A refused call leaves nothing pending that could be answered later.
  EXPECT_EQ(web_->PendingCount(), 0u);
  // Scheme names are case-insensitive.
  web_->AddWebRequest(server_.Url("/ok").replace(0, 4, "HTTP"));
  WaitFor(1);
  EXPECT_TRUE(answers_[0].success);
}

TEST_F(WebRequestComponentTest, DestroyingTheServiceCancelsRequestsInFlight) {
  // Longer than this test can take, so the request cannot end by timing out and only the
  // destruction can stop it.
  web_->SetTimeout(20s);
  web_->AddWebRequest(server_.Url("/hold"));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits without running frames until the request has reached the server; destroying the service
  // earlier could cancel it before any transfer began.
  while (server_.Held() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(server_.Held(), 1);
  engine::Object::DestroyImmediate(web_);
  // The transfer was dropped, not waited out: the server had not answered yet.
  EXPECT_FALSE(server_.Served());
  server_.Release();
  // Runs frames after the server was let go, to show that the cancelled request does not deliver a
  // late answer.
  for (int i = 0; i < 5; ++i) engine_.Step(1.0f / 60.0f);
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
}  // namespace ruvo::framework
