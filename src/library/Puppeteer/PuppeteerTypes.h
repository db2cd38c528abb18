#pragma once
// Makes the puppets known to the type registry (scene files).
namespace PlenkLibrary::Puppeteer {
void RegisterPuppeteerTypes();
} // namespace PlenkLibrary::Puppeteer
