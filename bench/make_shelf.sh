#!/usr/bin/env bash
# Generated shelf-list data for the benchmarks. Authors with a class and
# several works each; then new works: half by authors on the shelf, half by
# new ones. Both files hold CLASS<TAB>HEADING<TAB>TITLE<TAB>YEAR lines.
#   bench/make_shelf.sh LINES NEW SHELF.tsv NEW.tsv
set -euo pipefail
perl -e '
  srand(20261212);
  my @s = qw(ba be bi bo bu ca ce ch co da de di do el en er fa fe ga go ha he hi ho ja jo ka ke ki
             ko la le li lo ma me mi mo na ne ni no pa pe pi po ra re ri ro sa se si so ta te ti to
             va ve vi wa we wi ya yo za ze zo an ar in on ur st tr br kl pr);
  my @w = qw(river moon stone house garden winter letters night city road water light story field
             island voice shadow memory silence fire history life world journey secret mountain);
  my @c = qw(PR PS PQ PT QA QC HD HQ BF DS);
  sub word { my $n = ""; $n .= $s[int rand @s] for 1 .. 2 + int rand 2; ucfirst $n }
  sub title { join " ", map { $w[int rand @w] } 1 .. 2 + int rand 3 }
  my ($lines, $new, $shelfFile, $batchFile) = @ARGV;
  my @authors;
  open my $shelf, ">", $shelfFile or die;
  while ($lines > 0) {
    my $au = word() . ", " . word();
    my $class = $c[int rand @c] . (100 + int rand 9800);
    push @authors, [$au, $class] if rand() < 0.2;
    for (1 .. 1 + int rand 8) {
      last if $lines-- <= 0;
      print $shelf "$class\t$au\t" . ucfirst(title()) . "\t" . (1900 + int rand 125) . "\n";
    }
  }
  open my $batch, ">", $batchFile or die;
  for (1 .. $new) {
    my ($au, $class) = rand() < 0.5 ? @{$authors[int rand @authors]}
                                   : (word() . ", " . word(), $c[int rand @c] . (100 + int rand 9800));
    print $batch "$class\t$au\t" . ucfirst(title()) . "\t" . (1990 + int rand 35) . "\n";
  }' "$@"
