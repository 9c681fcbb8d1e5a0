// Proxy requests byte for byte, answers across every cut, the exchange of one
// socket, and the Base64 coder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base64.h"
#include "engine/proxyproto.h"

namespace {

std::string Bytes(std::initializer_list<int> b)
{
  std::string s;
  for (int v : b)
    s += (char)v;
  return s;
}

bool FakeResolve(const char* host, uint8_t addr[4])
{
  if (strcmp(host, "known.example") != 0)
    return false;
  const uint8_t a[4] = {10, 1, 2, 3};
  memcpy(addr, a, 4);
  return true;
}

TEST(ProxyRequests, Socks4)
{
  std::string out;
  ASSERT_TRUE(BuildSocks4Request("127.0.0.1", 2121, FakeResolve, out));
  EXPECT_EQ(out, Bytes({4, 1, 0x08, 0x49, 127, 0, 0, 1, 0}));
  ASSERT_TRUE(BuildSocks4Request("  known.example", 21, FakeResolve, out));
  EXPECT_EQ(out, Bytes({4, 1, 0, 21, 10, 1, 2, 3, 0}));
  // A name the resolver refuses goes as SOCKS4A.
  ASSERT_TRUE(BuildSocks4Request("ftp.nowhere", 21, FakeResolve, out));
  EXPECT_EQ(out, Bytes({4, 1, 0, 21, 0, 0, 0, 1, 0}) + "ftp.nowhere" + std::string(1, '\0'));
  ASSERT_TRUE(BuildSocks4Request("ftp.nowhere", 21, HostResolver(), out));
  EXPECT_EQ(out.size(), 9u + 12u);
  // Not a dotted number: these are names.
  ASSERT_TRUE(BuildSocks4Request("1.2.3.256", 21, HostResolver(), out));
  EXPECT_EQ(out.substr(4, 4), Bytes({0, 0, 0, 1}));
}

TEST(ProxyRequests, Socks5)
{
  EXPECT_EQ(BuildSocks5Greeting(), Bytes({5, 2, 0, 2}));
  std::string out;
  ASSERT_TRUE(BuildSocks5Auth("u", "pw", out));
  EXPECT_EQ(out, Bytes({1, 1, 'u', 2, 'p', 'w'}));
  ASSERT_TRUE(BuildSocks5Auth("", "", out));
  EXPECT_EQ(out, Bytes({1, 0, 0}));

  ASSERT_TRUE(BuildSocks5Connect("127.0.0.1", 21, out));
  EXPECT_EQ(out, Bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 21}));
  ASSERT_TRUE(BuildSocks5Connect("ftp.example.com", 0x1234, out));
  EXPECT_EQ(out, Bytes({5, 1, 0, 3, 15}) + "ftp.example.com" + Bytes({0x12, 0x34}));
  EXPECT_EQ(out.size(), 7u + 15u);
  ASSERT_TRUE(BuildSocks5Connect("0.0.0.0", 21, out));
  EXPECT_EQ(out, Bytes({5, 1, 0, 3, 7}) + "0.0.0.0" + Bytes({0, 21}));
  ASSERT_TRUE(BuildSocks5Connect("255.255.255.255", 21, out));
  EXPECT_EQ(out[3], 3);
}

TEST(ProxyRequests, HttpConnectAndFtpProxyUser)
{
  std::string out;
  ASSERT_TRUE(BuildHttpConnect("ftp.example.com", 21, "", "", out));
  EXPECT_EQ(out,
            "CONNECT ftp.example.com:21 HTTP/1.1\r\nHost: ftp.example.com:21\r\n"
            "Authorization: Basic Og==\r\nProxy-Authorization: Basic Og==\r\n\r\n");
  ASSERT_TRUE(BuildHttpConnect("127.0.0.1", 50000, "Aladdin", "open sesame", out));
  EXPECT_NE(out.find("\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"), std::string::npos);
  // A host that would split the request is refused.
  EXPECT_FALSE(BuildHttpConnect("evil\r\nX-Bad: 1", 21, "", "", out));
  EXPECT_TRUE(out.empty());

  CString user;
  ASSERT_TRUE(FormatFtpProxyUser(PROXY_TYPE_FTP_SITE, "anonymous", "ftp.example.com", 21, "puser", user));
  EXPECT_EQ(user, CString("anonymous@ftp.example.com:21 puser"));
  ASSERT_TRUE(FormatFtpProxyUser(PROXY_TYPE_FTP_PROXY, "site", "127.0.0.1", 2121, "account", user));
  EXPECT_EQ(user, CString("account@127.0.0.1:2121"));
  EXPECT_FALSE(FormatFtpProxyUser(PROXY_TYPE_SOCKS5, "a", "h", 21, "p", user));
  // Fields that fit alone but not together in one command.
  const std::string u255(255, 'u');
  EXPECT_FALSE(FormatFtpProxyUser(PROXY_TYPE_FTP_SITE, u255.c_str(), "h", 21, "p", user));
  EXPECT_TRUE(user.IsEmpty());
}

TEST(ProxyRequests, OverLongOrBadFieldsAreRefused)
{
  const std::string s255(255, 'a');
  const std::string s256(256, 'a');
  std::string out;
  EXPECT_TRUE(BuildSocks5Auth(s255.c_str(), s255.c_str(), out));
  EXPECT_EQ(out.size(), 3u + 510u);
  EXPECT_FALSE(BuildSocks5Auth(s256.c_str(), "pw", out));
  EXPECT_FALSE(BuildSocks5Auth("u", s256.c_str(), out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(BuildSocks5Connect(s255.c_str(), 21, out));
  EXPECT_FALSE(BuildSocks5Connect(s256.c_str(), 21, out));
  EXPECT_FALSE(BuildSocks4Request(s256.c_str(), 21, HostResolver(), out));
  EXPECT_FALSE(BuildHttpConnect(s256.c_str(), 21, "", "", out));
  EXPECT_FALSE(BuildHttpConnect("h", 21, s256.c_str(), "", out));
  EXPECT_FALSE(BuildHttpConnect("h", 21, "", s256.c_str(), out));
  for (int port : {0, -1, 65536})
    EXPECT_FALSE(BuildSocks5Connect("h", port, out)) << port;
  EXPECT_FALSE(BuildSocks5Connect("", 21, out));
  EXPECT_FALSE(BuildSocks5Connect("   ", 21, out));
  EXPECT_FALSE(BuildSocks4Request(nullptr, 21, HostResolver(), out));
}

TEST(ProxyRequests, TypeDigit)
{
  EXPECT_EQ(ProxyTypeFromDigit('0'), 0);
  EXPECT_EQ(ProxyTypeFromDigit('1'), PROXY_TYPE_SOCKS4);
  EXPECT_EQ(ProxyTypeFromDigit('3'), PROXY_TYPE_HTTP);
  EXPECT_EQ(ProxyTypeFromDigit('9'), 9);
  EXPECT_EQ(ProxyTypeFromDigit(':'), 10);
  EXPECT_EQ(ProxyTypeFromDigit(';'), PROXY_TYPE_FTP_SITE);
  EXPECT_EQ(ProxyTypeFromDigit('<'), PROXY_TYPE_FTP_PROXY);
  EXPECT_EQ(ProxyTypeFromDigit('='), 0);
  EXPECT_EQ(ProxyTypeFromDigit('/'), 0);
  EXPECT_EQ(ProxyTypeFromDigit('\0'), 0);
}

// ---- answers ----

struct Case {
  CProxyReplyReader::Kind kind;
  std::string reply;
  ProxyReadResult result;
  int32_t value;
  size_t used;  // bytes of reply the reader takes before deciding
};

// Feeds reply + tail in every two-piece cut and byte by byte; the decision,
// its value and the leftover must not depend on the cut.
void CheckEveryCut(const Case& c)
{
  const std::string tail = "220 ready\r\n";
  const std::string all = c.reply + tail;
  const std::string expectLeft = all.substr(c.used);
  for (size_t cut = 0; cut <= all.size(); ++cut) {
    CProxyReplyReader r(c.kind);
    std::string left;
    ProxyReadResult res = r.Feed(all.data(), cut);
    if (res != PROXY_READ_MORE) {
      left = r.Leftover() + all.substr(cut);
    } else {
      res = r.Feed(all.data() + cut, all.size() - cut);
      left = r.Leftover();
    }
    EXPECT_EQ(res, c.result) << "cut " << cut;
    EXPECT_EQ(r.Value(), c.value) << "cut " << cut;
    EXPECT_EQ(left, expectLeft) << "cut " << cut;
  }
  CProxyReplyReader r(c.kind);
  ProxyReadResult res = PROXY_READ_MORE;
  size_t i = 0;
  for (; i < all.size() && res == PROXY_READ_MORE; ++i)
    res = r.Feed(&all[i], 1);
  EXPECT_EQ(res, c.result);
  EXPECT_EQ(i, c.used);
  // Bytes after the decision change nothing.
  EXPECT_EQ(r.Feed("xyz", 3), c.result);
  EXPECT_EQ(r.Value(), c.value);
}

TEST(ProxyAnswers, GrantedRefusedAndLeftover)
{
  typedef CProxyReplyReader R;
  const std::string httpOk = "HTTP/1.1 200 Connection established\r\nProxy-agent: x\r\n\r\n";
  const std::string name = "proxy.example";
  const Case cases[] = {
      {R::SOCKS4_CONNECT, Bytes({0, 90, 0, 21, 127, 0, 0, 1}), PROXY_READ_OK, 90, 8},
      {R::SOCKS4_CONNECT, Bytes({0, 91, 0, 0, 0, 0, 0, 0}), PROXY_READ_REFUSED, 91, 2},
      {R::SOCKS5_METHOD, Bytes({5, 0}), PROXY_READ_OK, 0, 2},
      {R::SOCKS5_METHOD, Bytes({5, 2}), PROXY_READ_OK, 2, 2},
      {R::SOCKS5_METHOD, Bytes({5, 0xFF}), PROXY_READ_REFUSED, 0xFF, 2},
      {R::SOCKS5_METHOD, Bytes({5, 1}), PROXY_READ_REFUSED, 1, 2},
      {R::SOCKS5_AUTH, Bytes({1, 0}), PROXY_READ_OK, 0, 2},
      {R::SOCKS5_AUTH, Bytes({1, 1}), PROXY_READ_REFUSED, 1, 2},
      {R::SOCKS5_CONNECT, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 21}), PROXY_READ_OK, 0, 10},
      {R::SOCKS5_CONNECT, Bytes({5, 0, 0, 3, (int)name.size()}) + name + Bytes({0, 21}), PROXY_READ_OK, 0,
       7 + name.size()},
      {R::SOCKS5_CONNECT, Bytes({5, 0, 0, 4}) + std::string(16, '\x01') + Bytes({0, 21}), PROXY_READ_OK, 0, 22},
      {R::SOCKS5_CONNECT, Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), PROXY_READ_REFUSED, 5, 2},
      {R::SOCKS5_CONNECT, Bytes({5, 0, 0, 9, 0, 0}), PROXY_READ_REFUSED, 0, 4},
      {R::HTTP_CONNECT, httpOk, PROXY_READ_OK, 200, httpOk.size()},
      {R::HTTP_CONNECT, "HTTP/1.0 200 OK\r\n\r\n", PROXY_READ_OK, 200, 19},
      {R::HTTP_CONNECT, "HTTP/1.0 200 OK\n\n", PROXY_READ_OK, 200, 17},
      {R::HTTP_CONNECT, "HTTP/1.1 403 Filtered\r\nContent-Type: text/html\r\n\r\n<html>", PROXY_READ_REFUSED, 403,
       23},
      {R::HTTP_CONNECT, "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", PROXY_READ_REFUSED, 407, 44},
      {R::HTTP_CONNECT, "HTTP/1.1 502 Bad Gateway\r\n\r\n", PROXY_READ_REFUSED, 502, 26},
      {R::HTTP_CONNECT, "220 ftp server\r\n", PROXY_READ_REFUSED, -1, 1},
      {R::HTTP_CONNECT, "HTTP/1.1 2000 OK\r\n\r\n", PROXY_READ_REFUSED, -1, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
    CheckEveryCut(c);
  }
}

TEST(ProxyAnswers, TruncatedAndFlooded)
{
  CProxyReplyReader r(CProxyReplyReader::SOCKS4_CONNECT);
  EXPECT_EQ(r.Feed(Bytes({0, 90, 0, 21, 127}).data(), 5), PROXY_READ_MORE);
  r.Reset(CProxyReplyReader::SOCKS5_CONNECT);
  EXPECT_EQ(r.Feed(Bytes({5, 0, 0, 3, 200}).data(), 5), PROXY_READ_MORE);
  r.Reset(CProxyReplyReader::HTTP_CONNECT);
  EXPECT_EQ(r.Feed("HTTP/1.1 200 OK\r\nVia: x\r\n", 25), PROXY_READ_MORE);
  EXPECT_EQ(r.Value(), 200);
  // A header that never ends is refused, not collected without bound.
  const std::string line = "X-Pad: " + std::string(100, 'p') + "\r\n";
  ProxyReadResult res = PROXY_READ_MORE;
  for (int i = 0; i < 1000 && res == PROXY_READ_MORE; ++i)
    res = r.Feed(line.data(), line.size());
  EXPECT_EQ(res, PROXY_READ_REFUSED);
  EXPECT_LE(r.Reply().size(), CProxyReplyReader::kMaxHttpAnswer + 1);
}

// ---- one socket's exchange ----

TEST(ProxyNegotiator, Socks5WithPasswordThenServerGreeting)
{
  CProxyNegotiator n;
  ASSERT_TRUE(n.Begin(PROXY_TYPE_SOCKS5, "127.0.0.1", 21, "u", "pw", HostResolver()));
  EXPECT_EQ(n.State(), 1);
  EXPECT_EQ(n.Request(), Bytes({5, 2, 0, 2}));
  n.GreetingSent();
  EXPECT_EQ(n.State(), 2);
  EXPECT_EQ(n.Feed("\x05", 1), CProxyNegotiator::STEP_MORE);
  EXPECT_EQ(n.Feed("\x02", 1), CProxyNegotiator::STEP_SEND);
  EXPECT_EQ(n.State(), 3);
  EXPECT_EQ(n.Request(), Bytes({1, 1, 'u', 2, 'p', 'w'}));
  EXPECT_EQ(n.Feed(Bytes({1, 0}).data(), 2), CProxyNegotiator::STEP_SEND);
  EXPECT_EQ(n.State(), 4);
  EXPECT_EQ(n.Request(), Bytes({5, 1, 0, 1, 127, 0, 0, 1, 0, 21}));
  const std::string answer = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 21}) + "220 ready\r\n";
  EXPECT_EQ(n.Feed(answer.data(), answer.size()), CProxyNegotiator::STEP_DONE);
  EXPECT_EQ(n.Leftover(), "220 ready\r\n");
  EXPECT_EQ(n.State(), 0);
}

TEST(ProxyNegotiator, OtherPaths)
{
  CProxyNegotiator n;
  // No authentication: method 0 leads straight to the connect request.
  ASSERT_TRUE(n.Begin(PROXY_TYPE_SOCKS5, "ftp.example.com", 21, "", "", HostResolver()));
  n.GreetingSent();
  EXPECT_EQ(n.Feed(Bytes({5, 0}).data(), 2), CProxyNegotiator::STEP_SEND);
  EXPECT_EQ(n.State(), 4);
  EXPECT_EQ(n.Request()[3], 3);
  EXPECT_EQ(n.Feed(Bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}).data(), 10), CProxyNegotiator::STEP_REFUSED);
  EXPECT_EQ(n.Reader().Value(), 1);
  EXPECT_FALSE(n.IsActive());

  // Refused authentication goes no further.
  ASSERT_TRUE(n.Begin(PROXY_TYPE_SOCKS5, "h", 21, "u", "bad", HostResolver()));
  n.GreetingSent();
  EXPECT_EQ(n.Feed(Bytes({5, 2}).data(), 2), CProxyNegotiator::STEP_SEND);
  EXPECT_EQ(n.Feed(Bytes({1, 1}).data(), 2), CProxyNegotiator::STEP_REFUSED);
  // Method 2 chosen but the password cannot be carried.
  const std::string s256(256, 'p');
  ASSERT_TRUE(n.Begin(PROXY_TYPE_SOCKS5, "h", 21, "u", s256.c_str(), HostResolver()));
  n.GreetingSent();
  EXPECT_EQ(n.Feed(Bytes({5, 2}).data(), 2), CProxyNegotiator::STEP_REFUSED);

  ASSERT_TRUE(n.Begin(PROXY_TYPE_SOCKS4, "known.example", 21, "", "", FakeResolve));
  EXPECT_EQ(n.Request(), Bytes({4, 1, 0, 21, 10, 1, 2, 3, 0}));
  n.GreetingSent();
  EXPECT_EQ(n.State(), 4);
  EXPECT_EQ(n.Feed(Bytes({0, 90, 0, 0, 0, 0, 0, 0}).data(), 8), CProxyNegotiator::STEP_DONE);
  EXPECT_EQ(n.Leftover(), "");

  ASSERT_TRUE(n.Begin(PROXY_TYPE_HTTP, "127.0.0.1", 50000, "", "", HostResolver()));
  EXPECT_EQ(n.Request().compare(0, 26, "CONNECT 127.0.0.1:50000 HT"), 0);
  n.GreetingSent();
  const std::string ok = "HTTP/1.1 200 OK\r\n\r\n220 hello\r\n";
  EXPECT_EQ(n.Feed(ok.data(), ok.size()), CProxyNegotiator::STEP_DONE);
  EXPECT_EQ(n.Leftover(), "220 hello\r\n");

  // Types without an exchange, and targets that cannot be sent.
  EXPECT_FALSE(n.Begin(PROXY_TYPE_NONE, "h", 21, "", "", HostResolver()));
  EXPECT_FALSE(n.Begin(PROXY_TYPE_FTP_PROXY, "h", 21, "", "", HostResolver()));
  EXPECT_FALSE(n.Begin(PROXY_TYPE_SOCKS5, s256.c_str(), 21, "", "", HostResolver()));
  EXPECT_FALSE(n.Begin(PROXY_TYPE_HTTP, "h", 21, s256.c_str(), "", HostResolver()));
  EXPECT_FALSE(n.IsActive());
  EXPECT_TRUE(n.Request().empty());
}

// ---- Base64 ----

TEST(Base64, Rfc4648VectorsAndDecoding)
{
  const CBase64 b64;
  const char* vectors[][2] = {{"f", "Zg=="},     {"fo", "Zm8="},     {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  std::string out;
  for (const auto& v : vectors) {
    EXPECT_EQ(b64.Encode(v[0], strlen(v[0])), v[1]);
    ASSERT_TRUE(b64.Decode(v[1], out)) << v[1];
    EXPECT_EQ(out, v[0]);
  }
  EXPECT_EQ(b64.Encode("", 0), "=");
  EXPECT_EQ(b64.Encode(std::string("\xff\xfe\x00", 3)), "//4A");
  ASSERT_TRUE(b64.Decode("//4A", out));
  EXPECT_EQ(out, std::string("\xff\xfe\x00", 3));
  ASSERT_TRUE(b64.Decode("Zm9vYg", out));  // unpadded
  EXPECT_EQ(out, "foob");
  // No line breaks even for long inputs.
  EXPECT_EQ(b64.Encode(std::string(300, 'x')).find_first_of("\r\n"), std::string::npos);
  for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg=a", "Zm\r\n9v", "Zg==="}) {
    EXPECT_FALSE(b64.Decode(bad, out)) << bad;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
