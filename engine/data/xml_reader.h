// A compact, non-validating XML reader and the escaper of the XML writers.
//
// The file is read as bytes into a tree of elements, text and markup
// nodes; a handler registered for an element name is called each time such
// an element is complete, and an element whose handler returns 0 is freed
// at once, so memory stays bounded by what no handler consumes. Accepted:
// elements, attributes in single or double quotes, empty elements, text,
// the five predefined entities and numeric character references (one byte
// each). No DTD, namespaces, CDATA or encoding conversion. A mismatched end
// tag is the one structural error; a file ending inside open elements is
// not an error.
//
// `xml_report` prints the numbered messages that xmluse and xmlsave share.
//
// Needs: the output primitives, fd_io, the Break poll.
#pragma once
#include <memory>
#include <string>
#include <vector>

enum XmlNodeKind { XML_MARKUP = 0, XML_ELEMENT = 3, XML_END_TAG = 4, XML_EMPTY = 5, XML_TEXT = 6, XML_COMMENT = 7 };

struct XmlAttr {
    std::string name;
    std::string value;
};

struct XmlNode {
    std::string name;   // empty for text and unnamed markup
    std::string text;   // text nodes only
    std::vector<XmlAttr> attrs;
    std::vector<std::unique_ptr<XmlNode>> children;
    XmlNode *parent = nullptr;
    bool declaration = false;
    XmlNodeKind kind = XML_MARKUP;
};

struct XmlDoc;
// 0 consumes the element, negative keeps it, positive stops the parse.
using XmlHandler = int (*)(XmlDoc *doc, XmlNode *node);

struct XmlDoc {
    XmlNode top;   // the top-level nodes are its children
    std::vector<std::pair<std::string, XmlHandler>> handlers;
};

// 0, the Break code, or an error code.
int xml_parse_file(const char *path, XmlDoc *doc);
// 0, or 9999 when a handler for name is registered already.
int xml_register(XmlDoc *doc, const char *name, XmlHandler handler);
int xml_unregister(XmlDoc *doc, const char *name);
int xml_doc_free(XmlDoc *doc);

const XmlAttr *xml_attr_find(const XmlNode *node, const char *name);
// Depth-first in document order from node: itself, its subtree, then each
// following sibling and its subtree.
XmlNode *xml_find(XmlNode *node, const char *name, int kind);
// The same over node's children only.
XmlNode *xml_find_child(XmlNode *node, const char *name, int kind);
// The text of node's text children and, recursively, element children.
std::string xml_text(const XmlNode *node);

// Decodes entity and character references in place.
void xml_unescape(std::string *text);
// Escapes & < > " ' in place.
void xml_escape(std::string *text);

// The shared message of code (see the message table); returns its result.
int xml_report(int code, const char *text, const char *name);
