# ser2net in front of a simulated unit's line, for the tests and the
# benchmarks that reach the unit as a serial device server would serve it.
# Sourced; needs python3 (for a free port) and ser2net.

# A TCP port of 127.0.0.1 that nobody listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Whether something listens on 127.0.0.1:PORT, from the kernel's table (a
# probing connection would make ser2net open the line).
port_listening() { grep -q "0100007F:$(printf '%04X' "$1") 00000000:0000 0A" /proc/net/tcp; }

# ser2net_config FILE TTY RAW_PORT TELNET_PORT [CHARDELAY]: a raw TCP and a
# Telnet (RFC 2217) accepter on 127.0.0.1 for the line TTY.
ser2net_config() {
    local file=$1 tty=$2 raw=$3 telnet=$4 chardelay=${5:-true}
    cat >"$file" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw
  connector: serialdev,$tty,38400n81,local
  options:
    chardelay: $chardelay
connection: &telnet
  accepter: telnet(rfc2217),tcp,127.0.0.1,$telnet
  connector: serialdev,$tty,38400n81,local
  options:
    chardelay: $chardelay
YAML
}
