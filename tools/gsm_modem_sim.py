#!/usr/bin/python3
"""A GSM modem on a pseudo-terminal, answering AT commands like a Wavecom modem.

For Kalawa's tests and for the demo: point the program's "Com" field at the
device path printed on the READY line (or at the --link path).

  /usr/bin/python3 tools/gsm_modem_sim.py [--log FILE] [--control FIFO] [--link PATH]
                                          [--autoreply TEXT] [--reply-delay SECONDS] [--number NUMBER]

It understands the start sequence (AT+STSF, AT+CMGF, AT+CNMI, AT+CUSD=1, ATE0),
AT+CMGS in PDU mode ("> " prompt, PDU, Ctrl-Z) and in text mode, AT+CMGL=4,
AT+CMGD, AT+CUSD=1,"code"; AT+STGI and AT+CNUM (the SIM's own number, given
with --number; without it the SIM holds none); anything else gets ERROR. Its PDUs
are encoded and decoded by gsmcodec (python-gammu), never by Kalawa's codec.

The log (--log) holds one JSON object per line: every command received ("rx"),
every answer ("tx"), every message sent ("sms", with the decoded destination,
text and header), and "ussd", "stgi", "list", "delete", "stored", "control".

Control lines written into the FIFO (--control) change its behaviour at once:
  silent on|off            answer nothing (commands are still logged)
  delay SECONDS            wait before every answer
  chunk BYTES [MS]         cut answers into pieces of BYTES with MS between them (0: whole)
  refuse COUNT ANSWER      the next COUNT messages get ANSWER (e.g. ERROR, +CMS ERROR: 500)
                           instead of +CMGS and OK
  refuse-command COUNT ANSWER   the next COUNT AT+CMGS commands get ANSWER instead of the prompt
  stin TEXT                a line TEXT (e.g. +STIN: 25) in the next AT+CMGL answer
  ussd TEXT                the text of the +CUSD answers from now on
  number NUMBER            the SIM's own number for AT+CNUM from now on ("none": no number)
  store JSON               store received messages now
  reply JSON               after the next message sent, store these (the credit service)
  autoreply JSON|off       the same after every message sent
  clear                    forget every stored message
JSON: {"sender": "+62812...", "text": "...", "coding": "7bit"|"ucs2",
       "order": "reverse" (parts listed last part first), "delay": seconds (reply only),
       "reference": n} or {"pdu": "<hex>"} for one raw SMS-DELIVER.
"""

import argparse
import json
import os
import select
import signal
import sys
import time
import tty

# The codec beside this script, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gsmcodec  # noqa: E402

CTRL_Z = b"\x1a"
ESC = b"\x1b"


class Modem:
    def __init__(self, master, log, autoreply, number=None):
        self.master = master
        self.log_file = log
        self.echo = True
        self.pdu_mode = True
        self.silent = False
        self.delay = 0.0
        self.chunk = 0
        self.chunk_pause = 0.0
        self.refusals = []           # answers for the next messages
        self.command_refusals = []   # answers for the next AT+CMGS commands
        self.stin_lines = []
        self.ussd_text = "Sisa pulsa Anda Rp 10.000. Berlaku s/d 31-12-2030"
        self.number = number
        self.pending_replies = []
        self.autoreply = autoreply
        self.messages = {}           # index -> [stat, pdu]
        self.message_reference = 0
        self.input = b""
        self.awaiting = None         # ("pdu", announced length) or ("text", number) after a prompt
        self.outbox = []             # (due time, bytes), kept in time order
        self.timers = []             # (due time, function)
        self.last_due = 0.0

    # ---- output ----
    def log(self, kind, **fields):
        if self.log_file:
            fields = {"t": round(time.time(), 4), "kind": kind, **fields}
            self.log_file.write(json.dumps(fields) + "\n")
            self.log_file.flush()

    def send(self, data, extra_delay=0.0):
        if self.silent or not data:
            return
        self.log("tx", data=data.decode("latin-1"))
        due = max(time.monotonic() + self.delay + extra_delay, self.last_due)
        pieces = [data] if self.chunk <= 0 else [data[i:i + self.chunk] for i in range(0, len(data), self.chunk)]
        for i, piece in enumerate(pieces):
            self.outbox.append((due + i * self.chunk_pause, piece))
        self.last_due = due + (len(pieces) - 1) * self.chunk_pause
        self.outbox.sort(key=lambda item: item[0])

    def result(self, text):
        self.send(b"\r\n" + text.encode("latin-1") + b"\r\n")

    def flush_due(self):
        now = time.monotonic()
        while self.outbox and self.outbox[0][0] <= now:
            _, piece = self.outbox.pop(0)
            os.write(self.master, piece)
        while self.timers and self.timers[0][0] <= now:
            _, action = self.timers.pop(0)
            action()

    def next_deadline(self):
        dues = [item[0] for item in self.outbox[:1]] + [item[0] for item in self.timers[:1]]
        return min(dues) if dues else None

    def later(self, seconds, action):
        self.timers.append((time.monotonic() + seconds, action))
        self.timers.sort(key=lambda item: item[0])

    # ---- input ----
    def receive(self, data):
        if self.echo and not self.silent:
            os.write(self.master, data)
        self.input += data
        while True:
            if self.awaiting:
                end = min((p for p in (self.input.find(CTRL_Z), self.input.find(ESC)) if p >= 0), default=-1)
                if end < 0:
                    return
                body, cancelled = self.input[:end], self.input[end:end + 1] == ESC
                self.input = self.input[end + 1:]
                awaiting, self.awaiting = self.awaiting, None
                if cancelled:
                    self.log("rx", data=body.decode("latin-1"), cancelled=True)
                    self.result("OK")
                else:
                    self.log("rx", data=body.decode("latin-1") + "\x1a")
                    self.message(awaiting, body)
                continue
            # A Ctrl-Z without a prompt before it aborts the command line.
            end = min((p for p in (self.input.find(b"\r"), self.input.find(CTRL_Z)) if p >= 0), default=-1)
            if end < 0:
                return
            line, aborted = self.input[:end], self.input[end:end + 1] == CTRL_Z
            self.input = self.input[end + 1:]
            line = line.strip(b"\n").decode("latin-1")
            if aborted:
                self.log("rx", data=line + "\x1a")
                self.result("ERROR")
            elif line:
                self.log("rx", data=line)
                self.command(line)

    def command(self, line):
        upper = line.upper()
        if upper == "AT":
            self.result("OK")
        elif upper in ("ATE0", "ATE1"):
            self.echo = upper == "ATE1"
            self.result("OK")
        elif upper.startswith("AT+STSF=") or upper.startswith("AT+CNMI=") or upper == "AT+CUSD=1":
            self.result("OK")
        elif upper in ("AT+CMGF=0", "AT+CMGF=1"):
            self.pdu_mode = upper.endswith("0")
            self.result("OK")
        elif upper.startswith("AT+CMGS="):
            self.submit_command(line[len("AT+CMGS="):])
        elif upper == "AT+CMGL=4" and self.pdu_mode:
            self.listing()
        elif upper.startswith("AT+CMGD="):
            self.delete(line[len("AT+CMGD="):])
        elif upper.startswith('AT+CUSD=1,"') and line.endswith('";'):
            self.ussd(line[len('AT+CUSD=1,"'):-2])
        elif upper == "AT+CNUM":
            own = b'\r\n+CNUM: "","%s",145\r\n' % self.number.encode("latin-1") if self.number else b""
            self.send(own + b"\r\nOK\r\n")
        elif upper.startswith("AT+STGI="):
            self.log("stgi", argument=line[len("AT+STGI="):])
            self.send(b'\r\n+STGI: 0,"Menu"\r\n\r\nOK\r\n')
        else:
            self.result("ERROR")

    def submit_command(self, argument):
        if self.command_refusals:
            self.result(self.command_refusals.pop(0))
            return
        if self.pdu_mode and argument.isdigit():
            self.awaiting = ("pdu", int(argument))
        elif not self.pdu_mode and len(argument) >= 2 and argument[0] == '"' and argument[-1] == '"':
            self.awaiting = ("text", argument[1:-1])
        else:
            self.result("ERROR")
            return
        self.send(b"\r\n> ")

    def message(self, awaiting, body):
        mode, value = awaiting
        if mode == "pdu":
            hex_pdu = body.decode("latin-1").strip()
            entry = {"mode": "pdu", "announced": value, "pdu": hex_pdu}
            try:
                entry.update(gsmcodec.decode(hex_pdu))
            except Exception as error:
                entry["error"] = str(error)
        else:
            entry = {"mode": "text", "number": value, "text": body.decode("latin-1")}
        self.log("sms", **entry)
        if self.refusals:
            self.result(self.refusals.pop(0))
            return
        if "error" in entry:
            self.result("+CMS ERROR: 304")
            return
        self.message_reference = (self.message_reference + 1) % 256
        self.send(b"\r\n+CMGS: %d\r\n\r\nOK\r\n" % self.message_reference)
        replies = self.pending_replies + ([self.autoreply] if self.autoreply else [])
        self.pending_replies = []
        for reply in replies:
            self.later(float(reply.get("delay", 1.0)), lambda reply=reply: self.store(reply))

    def listing(self):
        out = b""
        for line in self.stin_lines:
            out += b"\r\n" + line.encode("latin-1") + b"\r\n"
        self.stin_lines = []
        for index in sorted(self.messages):
            stat, pdu = self.messages[index]
            smsc = int(pdu[:2], 16)
            length = len(pdu) // 2 - 1 - smsc
            out += b"\r\n+CMGL: %d,%d,,%d\r\n%s" % (index, stat, length, pdu.encode())
            self.messages[index][0] = 1  # read from now on
        self.log("list", indexes=sorted(self.messages))
        self.send(out + b"\r\n\r\nOK\r\n")

    def delete(self, argument):
        index = int(argument) if argument.isdigit() else -1
        if index in self.messages:
            del self.messages[index]
            self.log("delete", index=index)
            self.result("OK")
        else:
            self.result("+CMS ERROR: 321")

    def ussd(self, code):
        self.log("ussd", code=code)
        self.result("OK")
        self.send(b'\r\n+CUSD: 0,"' + self.ussd_text.encode("latin-1") + b'",15\r\n', extra_delay=0.3)

    # ---- stored messages ----
    def store(self, message):
        if "pdu" in message:
            pdus = [message["pdu"]]
        else:
            pdus = gsmcodec.deliver(message["sender"], message["text"], message.get("coding", "7bit"), message.get("reference"))
        if message.get("order") == "reverse":
            pdus = list(reversed(pdus))
        indexes = []
        for pdu in pdus:
            index = 1
            while index in self.messages:
                index += 1
            self.messages[index] = [0, pdu]
            indexes.append(index)
        self.log("stored", indexes=indexes, pdus=pdus, sender=message.get("sender", ""), text=message.get("text", ""))

    # ---- control ----
    def control(self, line):
        self.log("control", line=line.strip())
        try:
            self.apply(line)
        except (ValueError, KeyError) as error:
            self.log("control-error", line=line.strip(), error=str(error))

    def apply(self, line):
        word, _, rest = line.strip().partition(" ")
        if word == "silent":
            self.silent = rest.strip() == "on"
        elif word == "delay":
            self.delay = float(rest)
        elif word == "chunk":
            values = rest.split()
            self.chunk = int(values[0])
            self.chunk_pause = float(values[1]) / 1000 if len(values) > 1 else 0.0
        elif word in ("refuse", "refuse-command"):
            count, _, answer = rest.partition(" ")
            target = self.refusals if word == "refuse" else self.command_refusals
            target.extend([answer.strip()] * int(count))
        elif word == "stin":
            self.stin_lines.append(rest)
        elif word == "ussd":
            self.ussd_text = rest
        elif word == "number":
            self.number = None if rest.strip() == "none" else rest.strip()
        elif word == "store":
            self.store(json.loads(rest))
        elif word == "reply":
            self.pending_replies.append(json.loads(rest))
        elif word == "autoreply":
            self.autoreply = None if rest.strip() == "off" else json.loads(rest)
        elif word == "clear":
            self.messages = {}


def open_pty(link):
    master, slave = os.openpty()
    path = os.ttyname(slave)
    # Raw on the modem's side: no echo, no line editing, no CR/LF translation.
    tty.setraw(slave)
    if link:
        if os.path.islink(link):
            os.unlink(link)
        elif os.path.lexists(link):
            sys.exit("%s exists and is no symbolic link: not replaced" % link)
        os.symlink(path, link)
    # The slave descriptor stays open so that the program may close and reopen the port.
    return master, slave, path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", help="JSON-lines log of every command, answer and message")
    parser.add_argument("--control", help="FIFO for control lines (created when missing)")
    parser.add_argument("--link", help="symbolic link to the device, e.g. /tmp/kalawa-modem")
    parser.add_argument("--autoreply", help="text of the reply SMS to every message sent")
    parser.add_argument("--reply-sender", default="+6281100000", help="sender of the automatic reply")
    parser.add_argument("--reply-delay", type=float, default=3.0, help="seconds before the automatic reply")
    parser.add_argument("--number", help="the SIM's own number, e.g. +6281200000001 (AT+CNUM)")
    args = parser.parse_args()

    log = open(args.log, "a", encoding="utf-8") if args.log else None
    autoreply = None
    if args.autoreply:
        autoreply = {"sender": args.reply_sender, "text": args.autoreply, "delay": args.reply_delay}
    master, _slave, path = open_pty(args.link)
    modem = Modem(master, log, autoreply, args.number)

    control = None
    if args.control:
        if not os.path.exists(args.control):
            os.mkfifo(args.control, 0o600)
        # Read and write, so that the FIFO never reports end of file between writers.
        control = os.open(args.control, os.O_RDWR | os.O_NONBLOCK)

    # SIGTERM ends the loop like Ctrl-C, so that the link is removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        serve(modem, master, control, args.link or path)
    except KeyboardInterrupt:
        pass
    finally:
        if args.link and os.path.islink(args.link):
            os.unlink(args.link)


def serve(modem, master, control, shown_path):
    control_input = b""
    print("READY " + shown_path, flush=True)
    while True:
        deadline = modem.next_deadline()
        timeout = None if deadline is None else max(0.0, deadline - time.monotonic())
        readers = [master] + ([control] if control is not None else [])
        ready, _, _ = select.select(readers, [], [], timeout)
        # Control lines first: a test that writes one before its command gets it applied to that command.
        if control is not None:
            try:
                control_input += os.read(control, 65536)
            except BlockingIOError:
                pass
            while b"\n" in control_input:
                line, control_input = control_input.split(b"\n", 1)
                if line.strip():
                    modem.control(line.decode("utf-8"))
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if data:
                modem.receive(data)
        modem.flush_due()


if __name__ == "__main__":
    main()
