// A real Zebra server on 127.0.0.1, for tests of catalogues: our own MARC
// records indexed for scan by LC call number (Bib-1 use 16, CQL
// bath.lcCallNumber) and Dewey class (13, bath.deweyClassification), served
// over Z39.50 and SRU on a free port, and stopped by its process id when the
// object goes (and, should the test process die, when it dies).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace shelfkey::testing {

class ZebraServer : public TestServer {
 public:
  // records: ISO 2709 records, UTF-8 (leader/09 'a').
  explicit ZebraServer(const std::string& records) {
    const std::string zebraidx = FindProgram("zebraidx"), zebrasrv = FindProgram("zebrasrv");
    if (zebraidx.empty() || zebrasrv.empty()) {
      why_ = "Zebra (zebraidx, zebrasrv from Debian's idzebra-2.0) is not installed";
      return;
    }
    dir_.Write("shelf.abs",
               "name shelf\n"
               "attset bib1.att\n"
               "encoding utf-8\n"
               "esetname F @\n"
               "esetname B @\n"
               "marc usmarc.mar\n"
               "xpath disable\n"
               "all any\n"
               "melm 050 LC-call-number:w,LC-call-number:p\n"
               "melm 090 LC-call-number:w,LC-call-number:p\n"
               "melm 082 Dewey-classification:w,Dewey-classification:p\n"
               "melm 092 Dewey-classification:w,Dewey-classification:p\n"
               "melm 100 author,author:p\n"
               "melm 245 title,title:p\n");
    std::filesystem::create_directory(dir_.path() / "reg");
    std::filesystem::create_directory(dir_.path() / "records");
    dir_.Write("zebra.cfg", "profilePath: " + dir_.path().string() +
                                ":/usr/share/idzebra-2.0/tab\n"
                                "attset: bib1.att\n"
                                "recordType: grs.marcxml.shelf\n"
                                "register: " + dir_.File("reg") + ":100M\n"
                                "lockDir: " + dir_.File("reg") + "\n"
                                "keyTmpDir: " + dir_.File("reg") + "\n");
    dir_.Write("cql2pqf.txt",
               "set.bath = info:srw/cql-context-set/15/bath-v2.0\n"
               "index.bath.lcCallNumber = 1=16\n"
               "index.bath.deweyClassification = 1=13\n"
               "relation.eq = 2=3\n"
               "relation.scr = 2=3\n"
               "structure.* = 4=1\n"
               "position.any = 3=3 6=3\n"
               "truncation.none = 5=100\n"
               "always = 6=3\n");
    dir_.Write("yazgfs.xml", "<yazgfs><server><cql2rpn>" + dir_.File("cql2pqf.txt") +
                                 "</cql2rpn></server></yazgfs>\n");
    dir_.Write("records/shelf.mrc", records);
    if (Wait(Start({zebraidx, "-c", dir_.File("zebra.cfg"), "-t", "grs.marcxml.shelf", "update",
                    dir_.File("records")})) != 0) {
      why_ = "zebraidx could not index the records (see " + dir_.File("log") + ")";
      return;
    }
    pid_ = StartServer(
        dir_.path(), dir_.File("log"),
        [&](int port) {
          return std::vector<std::string>{zebrasrv, "-f", dir_.File("yazgfs.xml"), "-c", dir_.File("zebra.cfg"),
                                          "tcp:127.0.0.1:" + std::to_string(port)};
        },
        port_);
    if (pid_ <= 0) why_ = "zebrasrv did not start on 127.0.0.1";
  }

  std::string Z3950() const { return "z3950://127.0.0.1:" + std::to_string(port_) + "/Default"; }
  std::string Sru() const { return "sru://127.0.0.1:" + std::to_string(port_) + "/Default"; }
};

}  // namespace shelfkey::testing
