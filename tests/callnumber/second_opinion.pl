#!/usr/bin/perl
# A second opinion on LC shelf order: Debian's Library::CallNumber::LC (a
# call-number sorting library, not a Cutter program) orders 5,000 generated
# LC call numbers by its normalized keys, and `shelfkey sort --scheme lc`
# must give the same order. Where we differ on purpose, the cases are listed
# below with the reason, and each is checked to stand as our rules say.
#   second_opinion.pl SHELFKEY
# Exits 77 (skipped) where the Perl module is not installed.
use strict;
use warnings;
use IPC::Open3;

my $shelfkey = shift or die "usage: second_opinion.pl SHELFKEY\n";
unless (eval { require Library::CallNumber::LC; 1 }) {
  print "skipped: Library::CallNumber::LC is not installed (Debian liblibrary-callnumber-lc-perl)\n";
  exit 77;
}

sub ours {
  my (@lines) = @_;
  my $pid = open3(my $in, my $out, undef, $shelfkey, 'sort', '--scheme', 'lc');
  print $in "$_\n" for @lines;
  close $in;
  my @sorted = map { chomp; $_ } <$out>;
  waitpid $pid, 0;
  die "shelfkey sort failed (status $?)\n" if $? != 0;
  return @sorted;
}

sub theirs {
  my (@lines) = @_;
  return map { $_->[0] } sort { $a->[1] cmp $b->[1] }
      map { [$_, Library::CallNumber::LC->new($_)->normalize] } @lines;
}

# Generated call numbers: class letters and numbers (with decimals that do
# not end in 0), one or two Cutters, dates with and without a work letter.
srand(20261212);
my @classes = qw(B BF BX D DS HD KF N NA P PR PS PZ QA QB Z);
my %seen;
my @lines;
while (@lines < 5000) {
  my $n = $classes[int rand @classes] . (int(rand 9000) + 1);
  $n .= '.' . (int(rand 98) + 1) if rand() < 0.4;
  $n =~ s/0+$// if $n =~ /\./;
  if (rand() < 0.85) {
    $n .= '.' . chr(65 + int rand 26) . (int(rand 998) + 2);
    $n .= ' ' . chr(65 + int rand 26) . (int(rand 98) + 2) if rand() < 0.4;
  }
  if (rand() < 0.6) {
    $n .= ' ' . (1800 + int rand 225);
    $n .= chr(98 + int rand 3) if rand() < 0.1;
  }
  push @lines, $n unless $seen{$n}++;
}
my @a = ours(@lines);
my @b = theirs(@lines);
my $failures = 0;
for my $i (0 .. $#a) {
  next if $a[$i] eq $b[$i];
  print "FAILED: place $i: shelfkey has '$a[$i]', Library::CallNumber::LC '$b[$i]'\n";
  last if ++$failures >= 10;
}

# Where we differ on purpose, each pair in our order.
my @ours = (
  # No date before a date: a volume without a date stands before the dated
  # call number (the module puts every date before every volume).
  ['PR4031.C42 v.2', 'PR4031.C42 1990'],
  # A class number's decimal part is a decimal fraction: .50 is .5, so the
  # two file together in input order (the module puts .5 first).
  ['QA76.50', 'QA76.5'],
);
for my $pair (@ours) {
  my @got = ours(@$pair);
  my @module = theirs(@$pair);
  if ("@got" ne "@$pair") {
    print "FAILED: shelfkey orders '@got', expected '@$pair'\n";
    ++$failures;
  }
  if ("@module" eq "@$pair") {
    print "FAILED: the module now agrees on '@$pair': this difference can go\n";
    ++$failures;
  }
}
exit 1 if $failures;
print scalar(@lines) . " generated LC call numbers in the same order as Library::CallNumber::LC\n";
