// The firewall through a recording netsh, connections from /proc, and the mirror check.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "security_suite/tcp_connections.h"
#include "suite_app.h"
#include "support/fake_programs.h"
#include "support/test_service.h"

namespace orvik::security_suite {
namespace {

namespace fs = std::filesystem;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::fresh_test_folder;
using orvik::testing::ScopedEnv;
using orvik::testing::write_file;
using testing::SuiteApp;
using testing::text_of;

const Call listing = {"advfirewall", "firewall", "show", "rule", "name=all"};

class Firewall : public ::testing::Test {
 protected:
  Result<Json> set_rule(Json arguments) const { return suite.invoke("fw_set_rule", std::move(arguments)); }

  FakeBin bin;
  orvik::testing::FakeProgram netsh = bin.record("netsh");
  SuiteApp suite;
};

TEST_F(Firewall, RulesAreTheLinesNamingARule) {
  netsh.print(
      "\r\nRule Name:                            Core Networking\r\n-----\r\nEnabled: Yes\r\n"
      "rule name:  lower\r\n  Rule Name:  caf\xff\xc3\xa9  \r\nRule Name: last");
  EXPECT_EQ(
      text_of(suite.invoke("fw_rules")),
      "{\"engine\":\"netsh\",\"rules\":[{\"name\":\"Rule Name:                            Core Networking\"},"
      "{\"name\":\"Rule Name:  caf\xef\xbf\xbd\xc3\xa9\"},{\"name\":\"Rule Name: last\"}]}");
  EXPECT_EQ(netsh.calls(), std::vector<Call>{listing});
}

TEST_F(Firewall, AddingARuleAsksForAnInboundRuleAndBlocksUnlessAllowIsExact) {
  EXPECT_EQ(text_of(set_rule({{"name", "My App"}, {"action", "allow"}, {"port", 8080}})),
            R"({"action":"allow","engine":"netsh","set":"My App"})");
  EXPECT_EQ(text_of(set_rule({{"name", "x"}, {"action", "Allow"}, {"port", nullptr}})),
            R"({"action":"block","engine":"netsh","set":"x"})");
  EXPECT_EQ(
      netsh.calls(),
      (std::vector<Call>{{"advfirewall", "firewall", "add", "rule", "name=My App", "dir=in", "action=allow"},
                         {"advfirewall", "firewall", "add", "rule", "name=x", "dir=in", "action=block"}}));
  for (const Json& port : {Json(70000), Json("80"), Json(-1), Json(8.5)}) {
    EXPECT_EQ(text_of(set_rule({{"name", "x"}, {"action", "allow"}, {"port", port}}))
                  .rfind("error: invalid args `port` for command `fw_set_rule`: ", 0),
              0u)
        << port;
  }
  EXPECT_EQ(netsh.calls().size(), 2u);
}

TEST_F(Firewall, ARuleThatWasNotAddedSaysWhy) {
  const Json rule = {{"name", "x"}, {"action", "allow"}};
  netsh.print("  The requested operation requires elevation (Run as administrator).\r\n");
  netsh.exit_with(1);
  EXPECT_EQ(
      text_of(set_rule(rule)),
      "error: firewall rule not added: The requested operation requires elevation (Run as administrator).");
  netsh.print("");
  EXPECT_EQ(text_of(set_rule(rule)), "error: firewall rule not added: exit code 1");
  netsh.die_by("KILL");
  EXPECT_EQ(text_of(set_rule(rule)), "error: firewall rule not added: signal 9");
  EXPECT_EQ(text_of(set_rule({{"name", std::string("a\0b", 3)}, {"action", "allow"}})),
            "error: firewall rule not added: Invalid argument (os error 22)");

  bin.remove("netsh");
  bin.only();
  EXPECT_EQ(text_of(suite.invoke("fw_rules")), R"({"engine":"netsh","rules":[]})");
  EXPECT_EQ(text_of(set_rule(rule)),
            "error: firewall rule not added: No such file or directory (os error 2)");
}

TEST(NetstatLine, GivesTheSecondThirdAndFifthFieldsOfEstablishedLines) {
  const std::pair<const char*, std::optional<Connection>> cases[] = {
      {"  TCP    10.0.0.2:50000   93.184.216.34:443   ESTABLISHED   4242",
       Connection{"10.0.0.2:50000", "93.184.216.34:443", "4242"}},
      {"  TCP    10.0.0.2:50000   93.184.216.34:443   ESTABLISHED",
       Connection{"10.0.0.2:50000", "93.184.216.34:443", ""}},
      {"TCP\u3000[::1]:1\t[::1]:2 ESTABLISHED 7 extra", Connection{"[::1]:1", "[::1]:2", "7"}},
      {"ESTABLISHED", Connection{"", "", ""}},
      {"  TCP    0.0.0.0:135   0.0.0.0:0   LISTENING   900", std::nullopt},
      {"  TCP    1.2.3.4:5   6.7.8.9:10   established   11", std::nullopt},
  };
  for (const auto& [line, connection] : cases)
    EXPECT_EQ(connection_from_netstat_line(line), connection) << line;
}

TEST(TcpConnections, FromAFixtureProcTree) {
  const fs::path proc = fresh_test_folder("proc-");
  fs::create_directories(proc / "net");
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  write_file(
      proc / "net" / "tcp",
      header +
          "   0: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 555 1\n"
          "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 556 1\n"
          "   2: 0201A8C0:0050 0101A8C0:D431 01 00000000:00000000 00:00000000 00000000     0        0 0 1\n"
          "   3: 0201A8C0:0051 0101A8C0:D432 01 00000000:00000000 00:00000000 00000000     0        0 777 1\n"
          "   4: XYZ:0051 0101A8C0:D432 01 00000000:00000000 00:00000000 00000000     0        0 778 1\n"
          "   5: 0201A8C0:0051 0101A8C0:D432 01\n");
  write_file(proc / "net" / "tcp6",
             header +
                 "   0: 00000000000000000000000001000000:0035 B80D0120000000000000000001000000:01BB 01 "
                 "00000000:00000000 00:00000000 00000000     0        0 888 1\n");
  const std::pair<const char*, const char*> links[] = {
      {"100/fd/3", "socket:[555]"}, {"42/fd/7", "socket:[555]"},   {"42/fd/8", "/dev/null"},
      {"9/fd/1", "socket:[888]"},   {"self/fd/1", "socket:[777]"},
  };
  for (const auto& [link, target] : links) {
    fs::create_directories((proc / link).parent_path());
    fs::create_symlink(target, proc / link);
  }
  EXPECT_EQ(read_tcp_connections(proc), (std::vector<Connection>{
                                            {"127.0.0.1:8080", "127.0.0.1:50000", "42"},
                                            {"192.168.1.2:80", "192.168.1.1:54321", ""},
                                            {"192.168.1.2:81", "192.168.1.1:54322", ""},
                                            {"[::1]:53", "[2001:db8::1]:443", "9"},
                                        }));
  EXPECT_TRUE(read_tcp_connections(proc / "missing").empty());
}

// A socket of `type` bound to the loopback address of `family`, or -1.
int bound_socket(int family, int type, sockaddr_storage& address, socklen_t& size) {
  const int fd = socket(family, type | SOCK_CLOEXEC, 0);
  address = {};
  if (family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    size = sizeof *v6;
  }
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

std::uint16_t port_of(const sockaddr_storage& address) {
  return ntohs(address.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                                            : reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

TEST(NetInspect, ListsBothEndsOfLoopbackTcpWithTheirProcessesButNotListenersOrUdp) {
  const SuiteApp suite;
  for (const int family : {AF_INET, AF_INET6}) {
    const std::string host = family == AF_INET ? "127.0.0.1" : "[::1]";
    sockaddr_storage address{};
    socklen_t size = 0;
    const int listener = bound_socket(family, SOCK_STREAM, address, size);
    if (listener < 0) {
      std::cout << "skipped " << host << ": cannot bind a loopback socket\n";
      continue;
    }
    ASSERT_EQ(listen(listener, 1), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      const int end = socket(family, SOCK_STREAM, 0);
      const bool connected = connect(end, reinterpret_cast<sockaddr*>(&address), size) == 0;
      char byte = connected ? '1' : '0';
      (void)!write(ready[1], &byte, 1);
      pause();
      _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    ASSERT_EQ(getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &peer_size), 0);

    sockaddr_storage udp_a{}, udp_b{};
    socklen_t udp_size = 0;
    const int a = bound_socket(family, SOCK_DGRAM, udp_a, udp_size);
    const int b = bound_socket(family, SOCK_DGRAM, udp_b, udp_size);
    ASSERT_EQ(connect(a, reinterpret_cast<sockaddr*>(&udp_b), udp_size), 0);
    ASSERT_EQ(connect(b, reinterpret_cast<sockaddr*>(&udp_a), udp_size), 0);

    const std::string server = host + ":" + std::to_string(port_of(address));
    const std::string client = host + ":" + std::to_string(port_of(peer));
    const Json answer = suite.invoke("net_inspect").value();
    EXPECT_EQ(answer["engine"], "netstat");
    const Json both = Json::array({{{"local", server}, {"pid", std::to_string(getpid())}, {"remote", client}},
                                   {{"local", client}, {"pid", std::to_string(child)}, {"remote", server}}});
    int seen = 0;
    for (const auto& connection : answer["connections"]) {
      if (connection == both[0] || connection == both[1]) ++seen;
      EXPECT_NE(connection["local"], host + ":" + std::to_string(port_of(udp_a)));
    }
    EXPECT_EQ(seen, 2) << host << " " << answer.dump();
    for (const auto& connection : answer["connections"]) {
      EXPECT_FALSE(connection["local"] == server && connection["remote"].get<std::string>().ends_with(":0"));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int fd : {listener, accepted, a, b, ready[0], ready[1]}) close(fd);
  }
}

class Mirror : public ::testing::Test {
 protected:
  static constexpr char offline[] = "offline \u2014 last signatures kept";
};

TEST_F(Mirror, OnlineExactlyWhenCurlSaysTwoHundred) {
  FakeBin bin;
  auto curl = bin.record("curl");
  const SuiteApp suite(
      {testing::security_panel, fresh_test_folder("q-") / "held", "https://mirror.example/clamav"});
  const std::pair<const char*, bool> outputs[] = {
      {"200\n", true}, {"204", false}, {"301", false}, {"", false}};
  for (const auto& [output, online] : outputs) {
    curl.print(output);
    EXPECT_EQ(text_of(suite.invoke("av_update")),
              std::string(R"({"message":")") + (online ? "signatures updated" : offline) +
                  R"(","mirror":"https://mirror.example/clamav","online":)" + (online ? "true" : "false") +
                  "}")
        << output;
  }
  EXPECT_EQ(curl.calls().front(), (Call{"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5",
                                        "https://mirror.example/clamav"}));
  bin.remove("curl");
  bin.only();
  EXPECT_EQ(suite.invoke("av_update").value()["online"], false);
}

TEST_F(Mirror, TheRealCurlAgainstTheLocalService) {
  orvik::testing::TestService service;
  ScopedEnv trust("CURL_CA_BUNDLE", service.ca_file().string());
  const SuiteApp suite(
      {testing::security_panel, fresh_test_folder("q-") / "held", service.origin() + "/clamav"});
  service.script("/clamav", {orvik::testing::reply(200, "")});
  EXPECT_EQ(suite.invoke("av_update").value()["online"], true);
  service.script("/clamav", {orvik::testing::reply(404, "")});
  EXPECT_EQ(suite.invoke("av_update").value()["message"], offline);
  orvik::testing::ScriptedAnswer slow = orvik::testing::reply(200, "");
  slow.head_delay_ms = 7000;
  service.script("/clamav", {slow});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(suite.invoke("av_update").value()["online"], false);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
}

}  // namespace
}  // namespace orvik::security_suite
