#!/usr/bin/env python3
"""shelfkey as a process among others: closed standard descriptors, signals
in the middle of a write, a pipe closed early, a file-size limit, link loops.
Each case checks that nothing is reported as done that was not, and that no
output file or temporary file is left half written.

    process_faults_test.py SHELFKEY INDEX
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SHELFKEY, INDEX = sys.argv[1], sys.argv[2]
failures = []


def check(what, condition, detail=""):
    print(("ok    " if condition else "FAIL  ") + what + ("" if condition else ": " + detail))
    if not condition:
        failures.append(what)


def record(heading, n):
    """An ISO 2709 record of our own with a 001 and a 100."""
    fields = [("001", "r%d" % n), ("100", "1 \x1fa" + heading)]
    directory, data = "", ""
    for tag, content in fields:
        field = content + "\x1e"
        directory += "%s%04d%05d" % (tag, len(field.encode()), len(data.encode()))
        data += field
    directory += "\x1e"
    base = 24 + len(directory)
    length = base + len(data.encode()) + 1
    return ("%05dnam a22%05d   4500" % (length, base) + directory + data + "\x1d").encode()


def leftovers(folder):
    return [name for name in os.listdir(folder) if ".tmp." in name]


def main():
    folder = tempfile.mkdtemp(prefix="shelfkey-process-")
    try:
        return cases(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def cases(folder):
    small = os.path.join(folder, "small.mrc")
    with open(small, "wb") as f:
        f.write(b"".join(record("Baker, Ann", n) for n in range(3)))
    large = os.path.join(folder, "large.mrc")
    with open(large, "wb") as f:
        f.write(b"".join(record("Barton, Sue", n) for n in range(400000)))
    out = os.path.join(folder, "out.mrc")
    marc = [SHELFKEY, "marc", "--index", INDEX, "--write", out]

    # Standard output closed: the report cannot be written, so the run fails,
    # and the output file does not receive the report in its place.
    run = subprocess.run(marc + [small], preexec_fn=lambda: os.close(1), stderr=subprocess.PIPE, check=False)
    check("closed standard output: status 74", run.returncode == 74, "status %d" % run.returncode)
    check("closed standard output: no output file", not os.path.exists(out))
    check("closed standard output: said", b"cannot write the output" in run.stderr, run.stderr.decode())

    # Standard input closed while records are read from it: a read error.
    run = subprocess.run(marc + ["-"], preexec_fn=lambda: os.close(0), capture_output=True, check=False)
    check("closed standard input: a failure", run.returncode != 0, "status %d" % run.returncode)

    # Signals in the middle of a write: the temporary file goes with the run.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        proc = subprocess.Popen(marc + [large], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while not leftovers(folder) and proc.poll() is None and time.time() < deadline:
            time.sleep(0.01)
        proc.send_signal(sig)
        err = proc.communicate()[1]
        name = signal.Signals(sig).name
        check(name + ": ended by the signal", proc.returncode == -sig, "status %d" % proc.returncode)
        check(name + ": no temporary file left", not leftovers(folder), str(leftovers(folder)))
        check(name + ": no output file", not os.path.exists(out))
        check(name + ": said", b"the output file was not written" in err, err.decode())

    # A pipe closed after the first line (| head -1).
    proc = subprocess.Popen(marc + [large], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdout.readline()
    proc.stdout.close()
    err = proc.stderr.read()
    proc.wait()
    check("closed pipe: ended by SIGPIPE", proc.returncode == -signal.SIGPIPE, "status %d" % proc.returncode)
    check("closed pipe: no temporary file left", not leftovers(folder), str(leftovers(folder)))
    check("closed pipe: said", b"SIGPIPE" in err, err.decode())

    # A file-size limit (as a full disk): the write fails, status 74, the
    # old output stays.
    with open(out, "wb") as f:
        f.write(b"old")

    def limit():
        import resource
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    run = subprocess.run(marc + [large], preexec_fn=limit, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         check=False)
    check("write error: status 74", run.returncode == 74, "status %d: %s" % (run.returncode, run.stderr.decode()))
    with open(out, "rb") as f:
        check("write error: the old file kept", f.read() == b"old")
    check("write error: no temporary file left", not leftovers(folder), str(leftovers(folder)))

    # The same limit under an import. Into a new store it is one transaction:
    # nothing is added, and it is said; the store stays a store, empty.
    # Into a store with entries the batches written before it stay, and how
    # many is said.
    lines = os.path.join(folder, "lines.txt")
    with open(lines, "w") as f:
        for n in range(250000):
            f.write("QA%d .B%d\tBaker, Ann %d\tWork %d\n" % (n % 900 + 1, n % 97 + 2, n, n))
    store = os.path.join(folder, "shelf.db")

    def limit_store():
        import resource
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (24 << 20, 24 << 20))

    def import_limited():
        run = subprocess.run([SHELFKEY, "shelf", "import", store, lines], preexec_fn=limit_store,
                             capture_output=True, check=False)
        listed = subprocess.run([SHELFKEY, "shelf", "list", store], capture_output=True, check=False)
        return run, run.stderr.decode(), listed

    run, err, listed = import_limited()
    check("full new store: status 74", run.returncode == 74, "status %d: %s" % (run.returncode, err))
    check("full new store: said", "nothing was added: the shelf list is as it was" in err, err)
    check("full new store: still a store, empty", listed.returncode == 0 and listed.stdout == b"",
          "status %d, %d lines" % (listed.returncode, listed.stdout.count(b"\n")))

    one = os.path.join(folder, "one.txt")
    with open(one, "w") as f:
        f.write("PR4034 .E5 1985\tAusten, Jane\tEmma\n")
    subprocess.run([SHELFKEY, "shelf", "import", store, one], capture_output=True, check=True)
    run, err, listed = import_limited()
    check("full store: status 74", run.returncode == 74, "status %d: %s" % (run.returncode, err))
    said = re.search(r"(\d+) call numbers added before it stay", err)
    check("full store: what stays is said", said is not None and int(said.group(1)) > 0, err)
    check("full store: the earlier batches are there",
          said is not None and listed.stdout.count(b"\n") == int(said.group(1)) + 1,
          "%d lines" % listed.stdout.count(b"\n"))

    # A loop of symbolic links as the output, and "-".
    loop_a, loop_b = os.path.join(folder, "a"), os.path.join(folder, "b")
    os.symlink(loop_b, loop_a)
    os.symlink(loop_a, loop_b)
    run = subprocess.run([SHELFKEY, "marc", "--index", INDEX, "--write", loop_a, small], capture_output=True,
                         check=False)
    check("link loop: refused", run.returncode == 73 and b"loop of symbolic links" in run.stderr, run.stderr.decode())
    check("link loop: left as it was", os.readlink(loop_a) == loop_b)
    run = subprocess.run([SHELFKEY, "marc", "--index", INDEX, "--write", "-", small], capture_output=True, check=False)
    check("--write -: refused", run.returncode == 64 and not os.path.exists("-"), run.stderr.decode())

    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
