// Placeholder until the catalogue's texts are filled in.
namespace kestro {
int kestroMessagesPlaceholder() { return 0; }
}
