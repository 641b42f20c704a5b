# find_mirror: the Debian mirror that this machine's apt sources name for
# bookworm, from one-line (.list) or deb822 (.sources) entries; no host is
# written down in the repository.
find_mirror()
{
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '/^[[:space:]]*deb[[:space:]]/ {
                 sub(/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/, "")
                 if ($2 == "bookworm" && $1 ~ /^https?:\/\//) { print $1; exit }
             }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() {
                 if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && uri ~ /^https?:\/\//) print uri
                 types = suites = uri = ""
             }
             /^[[:space:]]*#/ { next }
             /^[[:space:]]*$/ { flush(); next }
             /^Types:/  { sub(/^Types:[[:space:]]*/, "");  types = $0 }
             /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
             /^URIs:/   { sub(/^URIs:[[:space:]]*/, "");   uri = $1 }
             END { flush() }' "$file"
    done
}
