// The namespace table of the XML form, for each SOAP context it uses.
#pragma once

struct Namespace;

namespace ZTPAR {

// The runtime's order: the two envelope slots (unused, no URI), then xsi,
// xsd and param. Documents may bind param to any URI.
const struct Namespace* SoapNamespaces();

}  // namespace ZTPAR
