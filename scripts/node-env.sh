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
  # That Node carries its own list of certificate authorities; Debian's
  # trusts the system's. Add the system's, so npm behind a proxy with a
  # locally trusted certificate works as it did with the system's Node.
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r /etc/ssl/certs/ca-certificates.crt ]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
fi
unset tv_node_dir
