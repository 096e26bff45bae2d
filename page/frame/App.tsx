import { MantineProvider, Stack, Text, Title } from '@mantine/core';

// The application root. Until the frame and its screens are in place it shows the
// product mark so that every tier can prove the page reaches the screen.
export function App() {
  return (
    <MantineProvider defaultColorScheme="dark">
      <Stack className="ys-placeholder" align="center" justify="center" h="100vh" gap="sm">
        <img src="./corvane-logo.svg" alt="" width={64} height={64} />
        <Title order={1} id="app-title">
          VELK 启澜
        </Title>
        <Text c="dimmed">AI Native</Text>
      </Stack>
    </MantineProvider>
  );
}
