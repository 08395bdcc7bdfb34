"""SMS PDU encoding and decoding for the modem simulator and the tests.

Built on python-gammu (Debian's python3-gammu, for /usr/bin/python3) so that it
shares no code with Kalawa's own codec: a fault in one shows up against the other.

Run as a program it answers JSON requests, one per line on stdin, with one JSON
line each on stdout:
  {"op": "decode", "pdu": "<hex with SMSC field>"}
      -> {"type", "number", "text", "coding", "udh_type", "udh", "reference",
          "total", "part", "validity", "octets_after_smsc"} or {"error"}
  {"op": "deliver", "sender": "+628...", "text": "...", "coding": "7bit"|"ucs2",
   "reference": 1..255 (optional)}
      -> {"pdus": ["<hex>", ...]}   (one SMS-DELIVER per part, in part order)
"""

import binascii
import datetime
import json
import sys

import gammu

SMSC_NUMBER = "+62816124"
TIMESTAMP = datetime.datetime(2024, 5, 6, 7, 8, 9)


def check_submit_length(data):
    """Refuses an SMS-SUBMIT whose user data is longer than one SMS can hold.

    python-gammu overruns its buffer (and aborts the process) on such PDUs; a
    network refuses them anyway.
    """
    try:
        i = 1 + data[0]                       # after the SMSC field
        first = data[i]
        if first & 0x03 != 0x01:
            return                            # not a SUBMIT: gammu checks it
        i += 2                                # first octet, message reference
        i += 2 + (data[i] + 1) // 2           # destination length, type, digits
        coding = data[i + 1]
        i += 2                                # protocol identifier, data coding
        i += {0: 0, 2: 1}.get((first >> 3) & 0x03, 7)   # validity period
        length = data[i]
    except IndexError:
        raise ValueError("PDU too short")
    limit = 160 if coding & 0x0C == 0 else 140
    if length > limit:
        raise ValueError("user data length %d above %d" % (length, limit))


def decode(hex_pdu):
    """Decodes a PDU that starts with its SMSC field."""
    data = binascii.unhexlify(hex_pdu)
    check_submit_length(data)
    sms = gammu.DecodePDU(data, SMSC=True)
    udh = sms["UDH"]
    text = sms["Text"]
    if sms["Coding"] == "Default_No_Compression":
        # gammu sizes 7-bit text by septets, so every escape pair leaves a NUL
        # and garbage at the end; NUL is no GSM character (septet 0 is "@").
        text = text.split("\x00")[0]
    reference = udh["ID16bit"] if udh["ID16bit"] >= 0 else udh["ID8bit"]
    return {
        "type": sms["Type"],
        "number": sms["Number"],
        "text": text,
        "coding": sms["Coding"],
        "udh_type": udh["Type"],
        "udh": udh["Text"].hex().upper(),
        "reference": reference,
        "total": udh["AllParts"],
        "part": udh["PartNumber"],
        "validity": sms["SMSC"]["Validity"],
        "octets_after_smsc": len(data) - 1 - data[0],
    }


def deliver(sender, text, coding="7bit", reference=None):
    """SMS-DELIVER PDUs (hex, SMSC field included) of one message from sender.

    Long texts become several parts with the 8-bit-reference concatenation header.
    """
    parts = gammu.EncodeSMS({
        "Class": -1,
        "Unicode": coding == "ucs2",
        "Entries": [{"ID": "ConcatenatedTextLong", "Buffer": text}],
    })
    pdus = []
    for part in parts:
        part["Number"] = sender
        part["SMSC"] = {"Location": 0, "Number": SMSC_NUMBER, "Validity": "NA"}
        part["Type"] = "Deliver"
        part["Folder"] = 1
        part["InboxFolder"] = 1
        part["DateTime"] = TIMESTAMP
        if reference is not None and part["UDH"]["Type"] != "NoUDH":
            udh = bytearray(part["UDH"]["Text"])
            udh[3] = reference & 0xFF
            part["UDH"]["Text"] = bytes(udh)
            part["UDH"]["ID8bit"] = reference & 0xFF
        pdus.append(binascii.hexlify(gammu.EncodePDU(part, "Deliver")).decode().upper())
    return pdus


def answer(request):
    try:
        if request["op"] == "decode":
            return decode(request["pdu"])
        if request["op"] == "deliver":
            return {"pdus": deliver(request["sender"], request["text"], request.get("coding", "7bit"),
                                    request.get("reference"))}
        return {"error": "unknown op"}
    except Exception as error:  # the caller compares; a failure is an answer too
        return {"error": str(error)}


def main():
    for line in sys.stdin:
        if line.strip():
            print(json.dumps(answer(json.loads(line))), flush=True)


if __name__ == "__main__":
    main()
