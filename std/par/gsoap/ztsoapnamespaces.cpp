#include "std/par/gsoap/ztsoapnamespaces.h"

#include "stdsoap2.h"

namespace ZTPAR {

namespace {

// The runtime reads slot 2 as xsi: the envelope slots stay, empty.
const struct Namespace kNamespaces[] = {
    {"SOAP-ENV", nullptr, nullptr, nullptr},
    {"SOAP-ENC", nullptr, nullptr, nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"param", "urn:ombrel:params", "*", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

const struct Namespace* SoapNamespaces() {
    return kNamespaces;
}

}  // namespace ZTPAR
