// Why a server could not take its address, in words a user can act on: the
// system's own text is terse, and in the Windows build's runtime often only
// "Unknown error (10048)".
#pragma once

#include <string>

#include <boost/asio/error.hpp>
#include <boost/system/errc.hpp>

inline std::string ListenErrorText(const boost::system::error_code& ec) {
    if (ec == boost::asio::error::address_in_use) return "another program uses this port";
    if (ec == boost::asio::error::access_denied) return "the system does not let this program use the port";
    if (ec == boost::system::errc::address_not_available) return "the address is not one of this computer's";
    return ec.message();
}
