// What the Secret Service sends in a keychain session: its public number (the first byte gives its
// length) and secrets, each an IV and cipher text. A number outside 2 .. p-2 is refused; with an
// agreed key what we encrypt comes back, and any bytes decrypt or fail without harm.

#include "FuzzSupport.h"

#include "platform/keychain/SecretTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray in = FuzzSupport::bytes(data, size);
    const int peerSize = qMin(int(uchar(in.at(0))) + 1, in.size() - 1);
    const QByteArray peer = in.mid(1, peerSize);
    const QByteArray rest = in.mid(1 + peerSize);

    static SecretTransfer *ours = [] {
        auto *t = new SecretTransfer;
        FuzzSupport::check(t->generate(), "key pair");
        return t;
    }();
    SecretTransfer session = *ours;
    if (!session.agree(peer))
        return 0;
    FuzzSupport::check(session.hasKey(), "an agreed session has a key", peer.toHex());
    QByteArray iv, cipher, back;
    FuzzSupport::check(session.encrypt(rest, &iv, &cipher), "encrypt");
    FuzzSupport::check(session.decrypt(iv, cipher, &back) && back == rest, "round trip", rest.toHex());
    // The service's own bytes: an IV and whatever follows it.
    QByteArray plain;
    if (session.decrypt(rest.left(16), rest.mid(16), &plain))
        FuzzSupport::check(plain.size() <= rest.size() - 16, "decrypted text is no longer than its cipher text");
    return 0;
}
