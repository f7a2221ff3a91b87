// The lock-file mirror folders, chosen once by the framework start.
#pragma once

namespace ZTSTD_IO {
// Nothing while the mirroring switch is off. Otherwise, with the cloud-storage
// test or on an active-active cluster node: lock files below the data root are
// mirrored under the node-local data root; else below the cluster's data
// mount (read under the suffix "ztfoc" outside unit-test mode).
void Init_SetupFileSemMirroringDir();
}  // namespace ZTSTD_IO
