// shelfkey fit against a live catalogue: a real Zebra server on 127.0.0.1
// with records of our own, reached over Z39.50 and SRU, must give the same
// proposals as the same records read from a file; a catalogue that does not
// answer is one message and status 69, once its time limit has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "catalogue_records.h"
#include "example_index.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "silent_listener.h"
#include "tls_front.h"
#include "zebra_server.h"

namespace shelfkey::cli {
namespace {

using testing::MakeRecord;
using testing::RunCli;

using testing::Records;

class Catalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new testing::TempDir;
    server_ = new testing::ZebraServer(Records());
  }
  static void TearDownTestSuite() {
    delete server_;  // stops the server, also after a failed test
    delete files_;
  }
  void SetUp() override {
    if (!server_->why().empty()) GTEST_SKIP() << server_->why();
  }

  static testing::TempDir* files_;
  static testing::ZebraServer* server_;
};
testing::TempDir* Catalogue::files_ = nullptr;
testing::ZebraServer* Catalogue::server_ = nullptr;

TEST_F(Catalogue, Z3950AndSruGiveWhatTheSameRecordsInAFileGive) {
  const std::string file = files_->Write("records.mrc", Records());
  const std::string index = files_->Write("CUT4FIG.IDX", testing::kExampleIndex);
  const std::vector<std::vector<const char*>> requests = {
      {"--class", "PR4034", "--title", "Persuasion", "--date", "2001", "Austen, Jane"},  // between E5 and P7
      {"--class", "PR4034", "--title", "Emma", "--date", "1985", "Austen, Jane"},        // an edition
      {"--class", "PR4034", "Zola, Emile", "Abbot, Ann"},                                // the table's numbers
      {"--class", "PR4167", "--json", "Bront\xC3\xAB, Charlotte"},
      {"--class", "823.7", "-i", index.c_str(), "--title", "Ashes", "Baker, Ann", "Barnes, Tim"},  // Dewey
  };
  for (const auto& request : requests) {
    std::vector<const char*> args = {"fit", "-l", file.c_str()};
    args.insert(args.end(), request.begin(), request.end());
    const auto fromFile = RunCli(args);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    for (const std::string& address : {server_->Z3950(), server_->Sru()}) {
      args[2] = address.c_str();
      const auto fromCatalogue = RunCli(args);
      EXPECT_EQ(fromCatalogue.status, 0) << address << ": " << fromCatalogue.err;
      EXPECT_EQ(fromCatalogue.out, fromFile.out) << address << " " << request[1];
    }
  }
  // The comparison above means something: the file's answers are the fitted ones.
  const auto r = RunCli({"fit", "-l", server_->Z3950().c_str(), "--class", "PR4034", "--title", "Persuasion", "--date",
                         "2001", "Austen, Jane"});
  EXPECT_EQ(r.out,
            "PR4034.P4 2001\ttable\tAusten, Jane\n"
            "\tbefore\tPR4034.E5 1985\tAusten, Jane\tEmma\n"
            "\tafter\tPR4034.P7 1990\tAusten, Jane\tPride and prejudice\n"
            "\tnote\tthe works under PR4034 are Cuttered by their titles\n");
}

// SRU over HTTPS (srus://) through a TLS front before the same server: the
// same answers as plain SRU once the certificate verifies, for the address
// it names, against an authority given with --ca-file; a certificate of an
// authority not trusted, signed by nobody, or for another host is refused,
// and no question is asked over it.
TEST_F(Catalogue, SruOverHttpsAnswersOnlyOverAVerifiedConnection) {
  const testing::TlsFront front(server_->port());
  if (!front.why().empty()) GTEST_SKIP() << front.why();
  const std::string authority = front.Authority(), address = front.Sru(), plainAddress = server_->Sru();
  const std::vector<const char*> request = {"--class", "PR4034", "--title", "Persuasion", "--date", "2001",
                                            "Austen, Jane", "Zola, Emile"};
  std::vector<const char*> args = {"fit", "-l", plainAddress.c_str()};
  args.insert(args.end(), request.begin(), request.end());
  const auto plain = RunCli(args);
  ASSERT_EQ(plain.status, 0) << plain.err;
  args = {"fit", "-l", address.c_str(), "--ca-file", authority.c_str()};
  args.insert(args.end(), request.begin(), request.end());
  const auto secure = RunCli(args);
  EXPECT_EQ(secure.status, 0) << secure.err;
  EXPECT_EQ(secure.out, plain.out);
  // The large class: many requests, one connection after another.
  const auto large = RunCli({"fit", "-l", address.c_str(), "--ca-file", authority.c_str(), "--class", "QA76.9",
                             "Kzzz, Al"});
  EXPECT_EQ(large.status, 0) << large.err;
  EXPECT_EQ(large.out.substr(0, large.out.find('\t')), "QA76.9.K995") << large.out;

  // Not trusted: the system's authorities do not know the test's.
  auto r = RunCli({"fit", "-l", address.c_str(), "--class", "PR4034", "Austen, Jane"});
  EXPECT_EQ(r.status, 69) << r.err;
  EXPECT_NE(r.err.find("cannot connect to the catalogue " + address + ": the HTTPS connection to 127.0.0.1:" +
                       std::to_string(front.port()) + " is refused: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("--ca-file"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  const testing::TlsFront selfSigned(server_->port(), testing::TlsFront::Certificate::kSelfSigned);
  const testing::TlsFront otherHost(server_->port(), testing::TlsFront::Certificate::kSigned, "DNS:catalogue.example");
  ASSERT_TRUE(selfSigned.why().empty() && otherHost.why().empty()) << selfSigned.why() << otherHost.why();
  for (const testing::TlsFront* wrong : {&selfSigned, &otherHost}) {
    const std::string wrongAddress = wrong->Sru();
    // The other front's authority: it signed neither of these for 127.0.0.1.
    r = RunCli({"fit", "-l", wrongAddress.c_str(), "--ca-file", authority.c_str(), "--class", "PR4034",
                "Austen, Jane"});
    EXPECT_EQ(r.status, 69) << r.err;
    EXPECT_NE(r.err.find("is refused: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Its own authority, but a certificate for another host.
  const std::string otherAddress = otherHost.Sru(), otherAuthority = otherHost.Authority();
  r = RunCli({"fit", "-l", otherAddress.c_str(), "--ca-file", otherAuthority.c_str(), "--class", "PR4034",
              "Austen, Jane"});
  EXPECT_EQ(r.status, 69) << r.err;
  EXPECT_NE(r.err.find("is refused: "), std::string::npos) << r.err;

  // An authority file that is none.
  const std::string none = files_->Write("none.pem", "not a certificate\n");
  r = RunCli({"fit", "-l", address.c_str(), "--ca-file", none.c_str(), "--class", "PR4034", "Austen, Jane"});
  EXPECT_EQ(r.status, 64) << r.err;
  EXPECT_NE(r.err.find("holds no certificate to trust"), std::string::npos) << r.err;
}

// A class of more call numbers than one scan gives is scanned until it
// ends: K99, far along it, is seen as taken, as a file of the records shows.
TEST_F(Catalogue, AClassLargerThanOneScanIsReadWhole) {
  const std::string file = files_->Write("records.mrc", Records());
  std::vector<const char*> args = {"fit", "-l", file.c_str(), "--class", "QA76.9", "Kzzz, Al"};
  const auto fromFile = RunCli(args);
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out.substr(0, fromFile.out.find('\t')), "QA76.9.K995") << fromFile.out;
  for (const std::string& address : {server_->Z3950(), server_->Sru()}) {
    args[2] = address.c_str();
    const auto fromCatalogue = RunCli(args);
    EXPECT_EQ(fromCatalogue.status, 0) << address << ": " << fromCatalogue.err;
    EXPECT_EQ(fromCatalogue.out, fromFile.out) << address;
  }
}

TEST_F(Catalogue, ABatchIsFittedAgainstTheCatalogue) {
  const std::string records = files_->Write(
      "new.mrc",
      MakeRecord({{"050", "00$aPR4034"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aWatsons"}, {"260", "  $c2005"}},
                 'a') +
          MakeRecord({{"050", "00$aPR4034"}, {"100", "1 $aAusten, Jane"}, {"245", "10$aWorks"}, {"260", "  $c2005"}},
                     'a'));
  const auto r = RunCli({"marc", "--table", "lc", "--call-number", "--date", "-l", server_->Sru().c_str(),
                         records.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = testing::TsvRows(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  // Austen's works stand under their titles' Cutters (E5 Emma, P7 Pride and
  // prejudice, S4 Sense and sensibility): so do these, the second after the
  // first that the run gave.
  EXPECT_EQ(rows[1][8] + " " + rows[1][9], "PR4034.W3 2005 table");
  EXPECT_EQ(rows[2][8] + " " + rows[2][9], "PR4034.W6 2005 table");
}

TEST_F(Catalogue, AnIndexTheCatalogueLacksIsSaid) {
  const auto r = RunCli({"fit", "-l", server_->Z3950().c_str(), "--class", "PR4034", "--catalogue-index", "9999",
                         "Austen, Jane"});
  EXPECT_EQ(r.status, 69) << r.err;
  EXPECT_NE(r.err.find("cannot scan the catalogue " + server_->Z3950() + ": the catalogue answers with an error: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[Bib-1 114]"), std::string::npos) << r.err;  // Unsupported Use attribute
}

// Needs no server of ours: nothing listens, no host of the name, a listener
// that never answers, one that answers a byte at a time, and servers of
// other protocols: each is status 69 and a message that says which.
TEST(CatalogueUnreachable, EachWayOfFailingIsSaidAndStatus69) {
  const int port = testing::FreePort();
  const std::string closed = "z3950://127.0.0.1:" + std::to_string(port) + "/Default";
  auto r = RunCli({"fit", "-l", closed.c_str(), "--class", "PR4034", "Austen, Jane"});
  EXPECT_EQ(r.status, 69);
  EXPECT_EQ(r.err, "shelfkey fit: cannot connect to the catalogue " + closed + ": 127.0.0.1:" +
                       std::to_string(port) + " refuses the connection: nothing serves at that port\n");
  // .invalid is never a host (RFC 2606): answered by the resolver, no network.
  r = RunCli({"fit", "-l", "sru://nohost.invalid:80/sru", "--class", "PR4034", "Austen, Jane"});
  EXPECT_EQ(r.status, 69);
  EXPECT_NE(r.err.find("the host 'nohost.invalid' is not known"), std::string::npos) << r.err;

  // A server that takes the connection and says nothing, or answers a byte
  // every half second (of an answer that would never end: a BER sequence
  // of 4,096 bytes, an HTTP header line): --timeout ends the whole question.
  const testing::SilentListener silent;
  const testing::OddServer dripBer(std::string("\x30\x82\x10\x00", 4) + std::string(100, '\0'),
                                   std::chrono::milliseconds(500));
  const testing::OddServer dripHttp("HTTP/1.1 200 OK\r\nX-Slow: " + std::string(100, 'a'),
                                    std::chrono::milliseconds(500));
  ASSERT_TRUE(silent.port() != 0 && dripBer.port() != 0 && dripHttp.port() != 0);
  for (const auto& [scheme, listening] : {std::pair{"z3950://", silent.port()}, {"sru://", silent.port()},
                                     {"srus://", silent.port()}, {"z3950://", dripBer.port()},
                                     {"sru://", dripHttp.port()}}) {
    const std::string address = scheme + std::string("127.0.0.1:") + std::to_string(listening) + "/Default";
    const auto start = std::chrono::steady_clock::now();
    r = RunCli({"fit", "-l", address.c_str(), "--timeout", "2", "--class", "PR4034", "Austen, Jane"});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 69) << address;
    EXPECT_NE(r.err.find("the catalogue " + address + ": no answer within 2 seconds (--timeout)"), std::string::npos)
        << r.err;
    // Well before the 50 seconds that the slow answers would take.
    EXPECT_LT(took, std::chrono::seconds(10)) << address;
  }

  // What answers is no server of the protocol asked.
  const testing::OddServer ssh("SSH-2.0-OpenSSH_9.2\r\n", std::chrono::milliseconds(0));
  const testing::OddServer web("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nnot found",
                               std::chrono::milliseconds(0));
  const testing::OddServer page("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>",
                                std::chrono::milliseconds(0));
  const std::string at[] = {"127.0.0.1:" + std::to_string(ssh.port()), "127.0.0.1:" + std::to_string(web.port()),
                            "127.0.0.1:" + std::to_string(page.port())};
  const std::pair<std::string, std::string> cases[] = {
      {"z3950://" + at[0] + "/Default", "what answers at " + at[0] + " is not a Z39.50 server"},
      {"sru://" + at[0] + "/Default", "what answers at " + at[0] + " is not an SRU server"},
      {"z3950://" + at[1] + "/Default",
       "what answers at " + at[1] + " is a web server (HTTP 404), not a Z39.50 server: for SRU, write sru://"},
      {"sru://" + at[1] + "/Default", "the web server at " + at[1] + " answers HTTP 404 for /Default"},
      {"sru://" + at[2] + "/Default", "what answers at " + at[2] + " is not an SRU server"},
      {"srus://" + at[0] + "/Default", "the TLS handshake with " + at[0] + " failed"},
      {"srus://" + at[1] + "/Default", "the TLS handshake with " + at[1] + " failed"},
  };
  for (const auto& [address, says] : cases) {
    r = RunCli({"fit", "-l", address.c_str(), "--timeout", "5", "--class", "PR4034", "Austen, Jane"});
    EXPECT_EQ(r.status, 69) << address;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << address;
  }
}

}  // namespace
}  // namespace shelfkey::cli
