// The XML dataset form (doctype dta): xmlsave writes the dataset in memory,
// or some of its variables and observations, as an XML document holding
// storage types, names, sort order, display formats, value-label names,
// variable labels, characteristics, data and value labels; xmluse reads
// such a document back into an empty dataset.
//
// The document declares UTF-8, the encoding of the texts it carries, and
// escapes & < > " '. Numbers are written so that they read back exactly.
// A failed xmlsave removes its partly written file; a failed xmluse leaves
// an empty dataset.
//
// Needs: the XML reader (xml_reader.h), the standard parse, the dataset
// store, labels and characteristics, the output primitives.
#pragma once

int xmlsave_cmd(int mode);
int xmluse_cmd(int mode);
