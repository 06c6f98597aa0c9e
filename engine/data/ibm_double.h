// Doubles between the IBM System/360 hexadecimal form of the transport
// format and the IEEE forms, byte for byte, missing-value codes included.
#pragma once

// Forms of an 8-byte double for double_convert.
enum DoubleForm {
    DFORM_DEFAULT = 0,   // taken as DFORM_IEEE_LE
    DFORM_IBM = 1,              // IBM System/360 hexadecimal
    DFORM_IEEE_BE = 2,          // IEEE big-endian
    DFORM_IEEE_LE = 3,          // IEEE little-endian (this machine)
};
// Converts 8 bytes between the forms. 0; -1 unknown from; -2 unknown to.
int double_convert(const void *in, int from, void *out, int to);
// The two directions on big-endian IEEE bytes.
void ibm_to_ieee(const unsigned char in[8], unsigned char out[8]);
void ieee_to_ibm(const unsigned char in[8], unsigned char out[8]);
