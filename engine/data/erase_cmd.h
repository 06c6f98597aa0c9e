// erase (also rm): deletes one file named as a using file. URLs are refused
// with 608; a file that cannot be opened is 601.
//
// Needs: the standard parse, path helpers, file_erase and file errors.
#pragma once

int erase_cmd(int mode);
