#!/usr/bin/env bash
# msgfilter's filter for the pseudo-language: the English text on stdin written
# back some 40 % longer, its letters accented above and below (Ą̃ ŷ ç), every
# {placeholder} kept as it is, so that a test sees at once which texts would
# break first in a long language and whether accents are cut.
set -euo pipefail
exec perl -CSD -Mutf8 -0777 -pe '
    my %accented = (a => "ą̃", c => "ç", e => "ȩ̂", g => "ģ", i => "į̈", n => "ņ", o => "ǫ̃", r => "ŗ", s => "ş",
                    t => "ţ", u => "ų̂", y => "ŷ", A => "Ą̃", C => "Ç", E => "Ȩ̂", N => "Ņ", O => "Ǫ̃", R => "Ŗ",
                    S => "Ş", T => "Ţ", U => "Ų̂", Y => "Ŷ");
    my $end = s/(\n*)\z// ? $1 : "";
    my $letters = 0;
    my @parts = split /(\{[^}]*\})/;
    for my $part (@parts)
    {
        next if $part =~ /^\{/;
        $letters += () = $part =~ /\p{L}/g;
        $part =~ s/([A-Za-z])/exists $accented{$1} ? $accented{$1} : $1/ge;
    }
    $_ = join "", @parts;
    # Some 40 % more letters, at the end where a translation most often grows.
    my $more = int ($letters * 0.4 + 0.5);
    $_ .= " " . join ("", map { ("ŷ", "ç", "Ą̃", "ę")[$_ % 4] } 0 .. $more - 1) if $more > 0;
    $_ .= $end;
'
