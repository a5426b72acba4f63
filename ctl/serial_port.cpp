/*
 * Gives each SerialResult its words for messages and fills a SerialError, returning the result so
 * that a port call can fail in one return statement.
 */
#include "ctl/serial_port.h"

const char* SerialResultText(SerialResult result) {
    switch (result) {
        case SerialResult::Ok: return "is open";
        case SerialResult::BadArgument: return "is not a port name";
        case SerialResult::NotFound: return "does not exist";
        case SerialResult::Busy: return "is in use by another program";
        case SerialResult::NotSerial: return "is not a serial port";
        case SerialResult::Failed: return "cannot be used";
        case SerialResult::Timeout: return "does not take what is written";
    }
    // Reached only for a value outside the enumeration, which gets the same words as Failed.
    return "cannot be used";
}

SerialResult SetSerialError(SerialError* error, SerialResult result, int osError, const char* call, const char* detail) {
    error->result = result;
    error->osError = osError;
    error->call = call;
    error->detail = detail;
    return result;
}
