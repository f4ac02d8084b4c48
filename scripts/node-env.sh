# Sourced by the scripts: puts the Node that set-up provided (build/node, for a
# system whose own Node is older than the page's tools need) first on PATH, so
# every build step, test and child process runs on it.
tv_node_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/node/bin"
if [ -x "$tv_node_dir/node" ]; then
  case ":$PATH:" in
    *":$tv_node_dir:"*) ;;
    *) PATH="$tv_node_dir:$PATH" ;;
  esac
  export PATH
fi
unset tv_node_dir
