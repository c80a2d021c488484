#!/usr/bin/perl
# Sets the checksum field of Windows programs (PE files), which Windows checks for drivers and tools
# such as AppLocker's reports show; the linker leaves it 0. With --check only compares and exits 1 on
# a file whose field differs from its sum.
# Usage: pe-checksum.pl [--check] FILE...
use strict;
use warnings;

my $check = @ARGV && $ARGV[0] eq '--check' ? shift @ARGV : '';
my $chunk = 1 << 16;
my $status = 0;
for my $file (@ARGV) {
  open(my $in, '+<:raw', $file) or die "$file: $!\n";
  local $/;
  my $data = <$in>;
  my $length = length $data;
  die "$file: not a Windows program\n" unless $length > 0x40 && substr($data, 0, 2) eq 'MZ';
  my $pe = unpack('V', substr($data, 0x3c, 4));
  die "$file: not a Windows program\n" unless substr($data, $pe, 4) eq "PE\0\0";
  # The field lies 64 bytes into the optional header, after the signature and the file header.
  my $field = $pe + 4 + 20 + 64;
  my $stored = unpack('V', substr($data, $field, 4));
  substr($data, $field, 4) = "\0\0\0\0";
  $data .= "\0" if $length % 2;
  # The 16-bit words added with their carries folded back, then the file's length.
  my $sum = 0;
  for (my $at = 0; $at < length $data; $at += $chunk) {
    $sum += unpack('%32v*', substr($data, $at, $chunk));
  }
  $sum = ($sum & 0xffff) + ($sum >> 16) while $sum > 0xffff;
  $sum += $length;
  if ($check) {
    if ($stored != $sum) {
      printf STDERR "%s: checksum %08x, should be %08x\n", $file, $stored, $sum;
      $status = 1;
    }
    next;
  }
  seek($in, $field, 0) or die "$file: $!\n";
  print $in pack('V', $sum) or die "$file: $!\n";
  close($in) or die "$file: $!\n";
}
exit $status;
