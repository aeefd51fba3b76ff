# The ccache settings every build of this tree uses; source it from a build script (bash).
# One cache serves all checkouts of the repository beside this one: paths are taken relative
# to their common parent folder. pch_defines and the include-file times let ccache cache files
# that use the precompiled headers.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
