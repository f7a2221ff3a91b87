// The container node id of an active-active cluster node, and the shared
// folder of scoped lock files. Several nodes share the data root, so what
// must stay local to one node is kept under its id: from the environment
// when the deployment sets it, else from a small file in the node's
// temporary folder, else made up once as a new UUID and written there.
#pragma once

#include <cstdint>
#include <string>

namespace ZTK8S {

// Largest id file read.
constexpr uint64_t c_qwMaxLocalNodeIdLen = 0x10000;

// Empty outside active-active cluster mode (unless already known); the first
// id found stays for the life of the process.
std::wstring GetLocalNodeId();
// The id file's content; empty when there is no file.
std::wstring ReadLocalNodeIdFromDisk();
// Replaces the id file's content through a "~" file and a rename.
void WriteLocalNodeIdToDisk(const std::wstring& wstrId);
// "k8slocks" under the data root; not created here.
std::wstring GetScopedLockPathI();

}  // namespace ZTK8S
